// The delivery list page driven as a user drives it: the header boxes and their Enter
// chain, the product code box, the grid's catalogue pick and pick lists, the right-click
// menu, and the column settings dialog.
#include "delivery/DeliveryPage.h"
#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "delivery/DeliveryListPanel.h"
#include "delivery/Tsetlm_Form.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridDelegate.h"
#include "ui/GridView.h"
#include "ui/ListPopup.h"
#include "ui/LookupButton.h"
#include "ui/PickListEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::DeliveryPage;
using velmora::test::ScriptedDialogs;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

class DeliveryPageTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_customer =
            db().insert(SqlText(u"INSERT INTO cust (FatherId, \"客户名称\", \"送货地址\", \"预存金额\") "
                                u"VALUES (0, :n, :a, 200)"_s)
                            .bind(u"n"_s, u"甲影楼"_s)
                            .bind(u"a"_s, u"人民路8号"_s),
                        u"psid"_s)
                .toLongLong();
        addProduct(u"690001"_s, u"水晶"_s, u"10寸"_s, 1.5, 2, 0.25);
        addProduct(u"690002"_s, u"水晶"_s, u"12寸"_s, 2, 3, 0.5);
        addProduct(u"770001"_s, u"木板"_s, u"8寸"_s, 1, 1, 1);
    }
    void TearDownWindow() override
    {
        m_page.reset();
        m_dialogs.reset();
    }

    // The three fees turn up in the grid under other column names: 出片费 as 散数, 制作费 as 售价 and 设计费 as
    // 散数单价. Likewise 出片尺寸 becomes 类别. Each product carries the seeded customer's name in 名称.
    void addProduct(const QString &code, const QString &spec, const QString &size, double o, double p,
                    double d)
    {
        db().exec(SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"规格型号\", \"出片尺寸\", \"出片费\", "
                          u"\"制作费\", "
                          u"\"设计费\", \"单位\") VALUES (:c, :n, :s, :z, :o, :p, :d, '张')"_s)
                      .bind(u"c"_s, code)
                      .bind(u"n"_s, u"甲影楼"_s)
                      .bind(u"s"_s, spec)
                      .bind(u"z"_s, size)
                      .bind(u"o"_s, o)
                      .bind(u"p"_s, p)
                      .bind(u"d"_s, d));
    }
    // Gives an empty map for an unknown code. The stub catalogue would pass that on as a pick, not
    // as a cancel, so m_pick must name a seeded product.
    QVariantMap product(const QString &code)
    {
        QSqlQuery q = db().exec(SqlText(u"SELECT * FROM sp WHERE \"商品编号\" = :c"_s).bind(u"c"_s, code));
        QVariantMap out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    // Reads the rows of all customers, ordered by id so that an index such as at(2) means the same
    // row on each call.
    QVector<QVariantMap> stored()
    {
        QSqlQuery q = db().exec(SqlText(u"SELECT * FROM cust_sp ORDER BY id"_s));
        QVector<QVariantMap> rows;
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows.append(row);
        }
        return rows;
    }
    // A column name cannot be bound, so it is joined into the statement as a quoted identifier and
    // must be a literal from the test. Null and empty text both come back as an empty string.
    QString custField(const QString &field)
    {
        return db()
            .scalar(
                SqlText(u"SELECT \""_s + field + u"\" FROM cust WHERE psid = :p"_s).bind(u"p"_s, m_customer))
            .toString();
    }

    // The page, shown, active, with the customer clicked in the tree.
    DeliveryPage &page()
    {
        if (!m_page) {
            m_page = std::make_unique<DeliveryPage>(db());
            m_page->resize(1100, 650);
            m_page->show();
            QApplication::setActiveWindow(m_page.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
            m_page->setCatalogueOpener([this](const QString &filter) -> std::optional<QVariantMap> {
                m_filters << filter;
                if (m_pick.isEmpty())
                    return std::nullopt;
                return product(m_pick);
            });
            m_page->customerClicked(m_customer);
        }
        return *m_page;
    }
    velmora::ui::DataGrid &grid() { return *page().listPanel->hgrid; }

    // Opens the pick list editor of a cell and picks a value from it.
    void pick(int row, const QString &field, const QString &value)
    {
        grid().setFocus();
        grid().setCurrent(row, field);
        grid().view()->edit(grid().view()->currentIndex());
        auto *combo = qobject_cast<velmora::ui::PickListEditor *>(grid().cellEditor());
        ASSERT_NE(combo, nullptr) << field.toStdString();
        combo->showPopup(); // the column's button: the list is rebuilt first
        const int i = combo->findText(value);
        ASSERT_GE(i, 0) << value.toStdString() << " not offered";
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
        combo->hidePopup();
        EXPECT_TRUE(grid().commitEdit());
    }
    void typeInto(int row, const QString &field, const QString &text)
    {
        grid().setFocus();
        grid().setCurrent(row, field);
        grid().view()->edit(grid().view()->currentIndex());
        auto *edit = qobject_cast<QLineEdit *>(grid().cellEditor());
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return); // as typed: Enter ends the edit
        QCoreApplication::processEvents();     // the view commits it queued
    }

    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<DeliveryPage> m_page;
    // The psid of the seeded customer, compared with the psid of stored rows and used as the key
    // in custField().
    qint64 m_customer = 0;
    QString m_pick;        // the product the stub catalogue returns
    QStringList m_filters; // the filters it was opened with
};

TEST_F(DeliveryPageTest, HeaderShowsTheCustomerAndEnterWalksTheChain)
{
    page().setNoteNumber(u"2024050001"_s);
    page().resetDate(QDate(2024, 5, 3));
    EXPECT_EQ(page().hpan->kpdate->text(), u"2024年05月03日"_s);
    page().setDatePickerOnly(QDate(2024, 6, 1));
    EXPECT_EQ(page().hpan->kpdate->text(), u"2024年05月03日"_s) << "the activation step keeps the text";
    page().kpChange(QDate(2024, 6, 1));
    EXPECT_EQ(page().hpan->kpdate->text(), u"2024年06月01日"_s);

    EXPECT_EQ(page().hpan->custname->text(), u"甲影楼"_s);
    EXPECT_EQ(page().hpan->shdz->text(), u"人民路8号"_s);
    EXPECT_EQ(page().hpan->ycje->text(), u"200"_s);

    const QList<QLineEdit *> chain{page().hpan->shdno, page().hpan->khno, page().hpan->custname,
                                   page().hpan->shdz,  page().hpan->lxdh, page().hpan->kpdate,
                                   page().hpan->shcp,  page().hpan->kdr,  page().hpan->fhedit,
                                   page().hpan->skfs,  page().hpan->ywy,  page().hpan->bz,
                                   page().sp};
    chain.first()->setFocus();
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), chain.at(i)) << "step " << i;
    }

    // Typed boxes are stored when left; the header values are what the boxes hold.
    page().hpan->khno->setFocus();
    QTest::keyClicks(page().hpan->khno, u"K-01"_s);
    QTest::keyClick(page().hpan->khno, Qt::Key_Return);
    EXPECT_EQ(custField(u"客户编号"_s), u"K-01"_s);
    EXPECT_EQ(page().headerValues().code, u"K-01"_s);
    EXPECT_EQ(page().headerValues().noteNumber, u"2024050001"_s);
    EXPECT_EQ(page().headerValues().dateText, u"2024年06月01日"_s);
    EXPECT_TRUE(m_dialogs->isEmpty());
}

TEST_F(DeliveryPageTest, DropDownOffersValuesOfSavedNotesAndStoresThePick)
{
    page();
    db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"送货车牌\") VALUES ('1', '粤B1'), ('2', '京A9')"_s));
    QTest::mouseClick(page().hpan->cpno, Qt::LeftButton);
    EXPECT_EQ(page().hpan->cpno->items(), (QStringList{u"京A9"_s, u"粤B1"_s}));
    Q_EMIT page().hpan->cpno->listPopup()->picked(u"粤B1"_s);
    page().hpan->cpno->listPopup()->hide();
    EXPECT_EQ(page().hpan->shcp->text(), u"粤B1"_s);
    EXPECT_EQ(custField(u"送货车牌"_s), u"粤B1"_s);

    // Read once; a saved note makes the owner ask for them again.
    db().exec(SqlText(u"INSERT INTO shd (\"送货单号\", \"送货车牌\") VALUES ('3', '沪C3')"_s));
    QTest::mouseClick(page().hpan->cpno, Qt::LeftButton);
    page().hpan->cpno->listPopup()->hide();
    EXPECT_EQ(page().hpan->cpno->items().size(), 2);
    page().reloadUsedValues();
    QTest::mouseClick(page().hpan->cpno, Qt::LeftButton);
    page().hpan->cpno->listPopup()->hide();
    EXPECT_EQ(page().hpan->cpno->items().size(), 3);
}

TEST_F(DeliveryPageTest, PrepaidBoxRefusesABadTextWhenLeftAndKeepsTheOtherEdits)
{
    const std::pair<QString, QString> bad[] = {
        {u"x"_s, u"预存金额必须是数字!"_s},
        {u"12abc"_s, u"预存金额必须是数字!"_s},
        {u"1e300"_s, u"预存金额必须是数字!"_s},
        {u"99999999999999"_s, u"输入的数值超出范围!"_s},
    };
    for (const auto &[text, message] : bad) {
        SCOPED_TRACE(text.toStdString());
        page().hpan->ycje->setFocus();
        page().hpan->ycje->selectAll();
        QTest::keyClicks(page().hpan->ycje, text);
        page().hpan->bz->setFocus(); // leaving the box refuses the text and puts the last good value back
        EXPECT_EQ(m_dialogs->lastText(), message);
        EXPECT_EQ(page().hpan->ycje->text(), u"200"_s);
    }
    page().hpan->bz->insert(u"急件"_s); // typed: counts as an edit
    page().sp->setFocus();
    EXPECT_EQ(custField(u"备注"_s), u"急件"_s);
    EXPECT_EQ(custField(u"预存金额"_s), u"200"_s);

    // A bad text still in the box when the row is stored (a click into the list) costs
    // no other edit either.
    page().hpan->bz->setFocus();
    page().hpan->bz->selectAll();
    page().hpan->bz->insert(u"加急"_s);
    page().hpan->ycje->setText(u"abc"_s);
    EXPECT_TRUE(page().storePending());
    EXPECT_EQ(custField(u"备注"_s), u"加急"_s);
    EXPECT_EQ(page().hpan->ycje->text(), u"200"_s);

    page().hpan->ycje->setFocus();
    page().hpan->ycje->selectAll();
    QTest::keyClicks(page().hpan->ycje, u"350.5"_s);
    page().sp->setFocus();
    EXPECT_DOUBLE_EQ(custField(u"预存金额"_s).toDouble(), 350.5);
}

TEST_F(DeliveryPageTest, CodeBoxWithOneMatchAddsTheProductAndKeepsTheFocus)
{
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"690001"_s);
    QTest::keyClick(page().sp, Qt::Key_Return);
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), page().sp) << "ready for the next scan";

    EXPECT_TRUE(page().sp->text().isEmpty());
    EXPECT_EQ(grid().value(0, u"规格型号"_s), QVariant(u"水晶"_s));
    EXPECT_EQ(grid().value(0, u"类别"_s), QVariant(u"10寸"_s));
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentField(), u"数量"_s) << "its count is the cell a Tab goes to";
    const QVector<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"客户名称"_s).toString(), u"甲影楼"_s);
    EXPECT_EQ(rows[0].value(u"psid"_s).toLongLong(), m_customer);
    EXPECT_DOUBLE_EQ(rows[0].value(u"散数"_s).toDouble(), 1.5);
    EXPECT_TRUE(m_filters.isEmpty()) << "one product needs no catalogue";

    // Nothing found, and no catalogue to add it in: said so, and nothing added.
    page().sp->setText(u"无此货"_s);
    page().spExit();
    EXPECT_EQ(m_dialogs->last().kind, Kind::Warning);
    EXPECT_EQ(m_dialogs->lastText(), u"没有找到此商品!"_s);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), page().sp);
}

// A scanner types a code and Enter, three codes a second: every code is taken, a product
// already on the list counts one more on its line without a question, and the focus never
// leaves the code box. Tab then goes to the count of the line last scanned.
TEST_F(DeliveryPageTest, ThreeScansASecondAreEachTaken)
{
    page().sp->setFocus();
    const QStringList scans{u"690001"_s, u"770001"_s, u"690001"_s, u"690002"_s, u"690001"_s};
    for (const QString &code : scans) {
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(330);
    }
    EXPECT_TRUE(m_dialogs->isEmpty()) << m_dialogs->texts().join(u" | "_s).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), page().sp);
    ASSERT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(grid().value(0, u"商品编号"_s), QVariant(u"690001"_s));
    EXPECT_DOUBLE_EQ(grid().value(0, u"数量"_s).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 11.25);
    EXPECT_DOUBLE_EQ(grid().value(1, u"数量"_s).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(grid().value(2, u"数量"_s).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(page().listTotal(), 11.25 + 3 + 5.5);
    const QVector<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(u"数量"_s).toDouble(), 3.0) << "every count is stored as scanned";
    EXPECT_DOUBLE_EQ(rows[0].value(u"金额"_s).toDouble(), 11.25);

    // The count of the last line scanned (690001, the first row) is typed after a Tab.
    EXPECT_EQ(grid().currentRow(), 0);
    QTest::keyClick(page().sp, Qt::Key_Tab);
    ASSERT_TRUE(grid().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(grid().currentField(), u"数量"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QWidget *editor = grid().cellEditor();
    ASSERT_NE(editor, nullptr) << "typing starts the edit";
    EXPECT_FALSE(editor->testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClick(editor, Qt::Key_Return); // the editor is closed and deleted
    QTest::qWait(10);
    EXPECT_DOUBLE_EQ(grid().value(0, u"数量"_s).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 18.75);
    EXPECT_EQ(grid().currentField(), u"散数"_s);

    // A code typed without Tab's help: Tab takes it first, then goes to its count.
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"770001"_s);
    QTest::keyClick(page().sp, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(grid().value(1, u"数量"_s).toDouble(), 2.0);
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(grid().currentField(), u"数量"_s);
    EXPECT_TRUE(grid().isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(page().sp->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(page().hpan->shdno->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(page().hpan->bz->testAttribute(Qt::WA_InputMethodEnabled));
}

// A code typed and not entered is entered by the command that follows; one that is not
// entered stops it.
TEST_F(DeliveryPageTest, ATypedCodeIsEnteredBeforeACommand)
{
    page().sp->setFocus();
    QTest::keyClicks(page().sp, u"770001"_s);
    page().addActClick(); // 增加 of the right-click menu
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().value(0, u"商品编号"_s), QVariant(u"770001"_s));
    EXPECT_TRUE(grid().value(1, u"商品编号"_s).isNull());

    page().sp->setText(u"无此货"_s);
    EXPECT_FALSE(page().storePending());
    EXPECT_EQ(m_dialogs->lastText(), u"没有找到此商品!"_s);
    page().sp->setText(u"无此货"_s);
    m_dialogs->clear();
    page().addActClick();
    EXPECT_EQ(m_dialogs->texts(), QStringList{u"没有找到此商品!"_s});
    EXPECT_EQ(grid().rowCount(), 2) << "the command stopped";
}

// An unknown code offers the catalogue on a new product with that code; what is picked
// there is added.
TEST_F(DeliveryPageTest, AnUnknownCodeOffersANewProduct)
{
    QStringList offered;
    QStringList owners;
    page().setNewProductOpener([&](const QString &code, const QString &owner) -> std::optional<QVariantMap> {
        offered << code;
        owners << owner;
        addProduct(code, u"写真"_s, u"A3"_s, 4, 6, 0);
        return product(code);
    });
    m_dialogs->answerNo();
    page().sp->setText(u"880001"_s);
    page().spExit();
    EXPECT_EQ(m_dialogs->last().kind, Kind::Question);
    EXPECT_EQ(m_dialogs->lastText(), u"没有找到此商品!\r是否打开产品资料，以此编号增加新商品?"_s);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(grid().rowCount(), 0);

    m_dialogs->answerYes();
    page().sp->setText(u" 880001 "_s);
    page().spExit();
    EXPECT_EQ(offered, QStringList{u"880001"_s});
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().value(0, u"商品编号"_s), QVariant(u"880001"_s));
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 10.0);
    EXPECT_EQ(QApplication::focusWidget(), page().sp);

    // Products chosen per customer: the new one is priced for this customer, or the next
    // scan of its code would not find it.
    db().exec(SqlText(u"UPDATE \"销货单位\" SET \"是否按客户选择\" = :on"_s).bind(u"on"_s, true));
    m_dialogs->answerYes();
    page().sp->setText(u"880002"_s);
    page().spExit();
    EXPECT_EQ(owners, (QStringList{QString(), u"甲影楼"_s}));
}

// A shop without customers is told how to begin.
TEST_F(DeliveryPageTest, AStoreWithoutCustomersSaysHowToBegin)
{
    // With a customer in the store, none selected: the short message, no hint.
    page().loadCustomer(0, {});
    EXPECT_FALSE(page().beginHint->isVisible());
    page().sp->setText(u"690001"_s);
    page().spExit();
    EXPECT_EQ(m_dialogs->lastText(), u"请先选择客户!"_s);

    db().exec(SqlText(u"DELETE FROM cust"_s));
    page().loadCustomer(0, {});
    ASSERT_TRUE(page().beginHint->isVisible());
    EXPECT_TRUE(page().beginHint->text().contains(u"F同级客户"_s));
    EXPECT_TRUE(page().beginHint->text().contains(u"公司资料"_s));
    page().sp->setText(u"690001"_s);
    page().spExit();
    EXPECT_EQ(m_dialogs->last().kind, Kind::Warning);
    EXPECT_TRUE(m_dialogs->lastText().startsWith(u"请先选择客户!\r还没有客户"_s))
        << m_dialogs->lastText().toStdString();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DeliveryPageTest, CataloguePickOnAnEmptyListAddsTheFirstRow)
{
    ASSERT_EQ(grid().rowCount(), 0);
    m_pick = u"770001"_s;
    // The row index -1 stands for no row, so the pick has to append one instead of filling a line.
    page().hgridEditButtonClick(-1); // the "..." with no row under it
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().value(0, u"商品编号"_s).toString(), u"770001"_s);
    EXPECT_EQ(stored().size(), 1);
    // 修改 on an empty list picks in the same way.
    m_dialogs->answerYes();
    // Needs the queued Yes; it empties the list again, and m_pick still names 770001 for the pick
    // that follows.
    page().deleteAllActClick();
    EXPECT_EQ(grid().rowCount(), 0);
    page().editActClick();
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(DeliveryPageTest, CodeBoxWithSeveralMatchesOpensTheFilteredCatalogue)
{
    page();
    m_pick = u"690002"_s;
    // 6900 begins both 690001 and 690002, so the match is not unique and the typed text is handed
    // to the catalogue as its filter.
    page().sp->setText(u"6900"_s);
    page().spExit();
    EXPECT_EQ(m_filters, QStringList{u"6900"_s});
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().value(0, u"类别"_s), QVariant(u"12寸"_s));
    EXPECT_EQ(stored().size(), 1);

    // Cancelled in the catalogue: nothing added.
    m_pick.clear();
    // With m_pick empty the catalogue returns nothing, and the list must keep the single row from
    // the first pick.
    page().sp->setText(u"6900"_s);
    page().spExit();
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(DeliveryPageTest, EllipsisPicksFromTheCatalogueIntoTheRow)
{
    page().addActClick();
    ASSERT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().currentField(), u"商品编号"_s);
    // The count is entered before the product so that the test can see the pick keep it: 3 × 3.75
    // = 11.25 below.
    typeInto(0, u"数量"_s, u"3"_s);

    m_pick = u"690001"_s;
    grid().setCurrent(0, u"商品编号"_s);
    // visualRect is given in viewport coordinates, so the click goes to the viewport. The point
    // comes from the delegate's own rectangle and follows it if the button is drawn elsewhere.
    const QRect cell = grid().view()->visualRect(grid().view()->currentIndex());
    QTest::mouseClick(grid().view()->viewport(), Qt::LeftButton, {},
                      velmora::ui::GridDelegate::ellipsisRect(cell).center());
    // Exactly one entry, and that an empty one: the catalogue was opened once and without a
    // filter.
    ASSERT_EQ(m_filters, QStringList{QString()});
    EXPECT_EQ(grid().value(0, u"商品编号"_s), QVariant(u"690001"_s));
    EXPECT_EQ(grid().value(0, u"单位"_s), QVariant(u"张"_s));
    EXPECT_EQ(grid().value(0, u"psid"_s).toLongLong(), m_customer);
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 11.25);
    EXPECT_EQ(page().capitalsText(), u"人民币壹拾壹圆贰角伍分"_s);

    // Stored when the grid is left.
    page().sp->setFocus();
    const QVector<QVariantMap> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"商品编号"_s).toString(), u"690001"_s);
    EXPECT_DOUBLE_EQ(rows[0].value(u"金额"_s).toDouble(), 11.25);
}

TEST_F(DeliveryPageTest, SpecificationThenSizeFillTheFeesAndTheTotal)
{
    page().addActClick();
    typeInto(0, u"数量"_s, u"2"_s);
    grid().setValue(0, u"售价"_s, 9.0); // old fees, to be dropped with a new specification

    pick(0, u"规格型号"_s, u"水晶"_s);
    EXPECT_TRUE(grid().value(0, u"类别"_s).isNull());
    EXPECT_DOUBLE_EQ(grid().value(0, u"售价"_s).toDouble(), 0);
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 0);

    pick(0, u"类别"_s, u"12寸"_s);
    EXPECT_DOUBLE_EQ(grid().value(0, u"散数"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(grid().value(0, u"售价"_s).toDouble(), 3);
    EXPECT_DOUBLE_EQ(grid().value(0, u"散数单价"_s).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(grid().value(0, u"金额"_s).toDouble(), 11);
    EXPECT_DOUBLE_EQ(page().listTotal(), 11);
    EXPECT_EQ(page().listPanel->jedx->text(), u"人民币壹拾壹圆整"_s);
    EXPECT_EQ(grid().footerDisplayText(u"金额"_s), u"11"_s);

    // A quantity typed as text is refused with a message; a negative one counts.
    typeInto(0, u"数量"_s, u"两个"_s);
    EXPECT_EQ(m_dialogs->lastText(), u"数量必须是数字!"_s);
    EXPECT_DOUBLE_EQ(grid().value(0, u"数量"_s).toDouble(), 2);
    typeInto(0, u"数量"_s, u"-1"_s);
    EXPECT_DOUBLE_EQ(page().listTotal(), -5.5);
    EXPECT_EQ(page().listPanel->jedx->text(), u"人民币负伍圆伍角整"_s);

    ASSERT_TRUE(page().storePending());
    EXPECT_DOUBLE_EQ(stored().at(0).value(u"金额"_s).toDouble(), -5.5);
    EXPECT_EQ(stored().at(0).value(u"类别"_s).toString(), u"12寸"_s);
}

TEST_F(DeliveryPageTest, PendingEditsAreKeptWhenThePageCloses)
{
    page().hpan->bz->setFocus();
    page().hpan->bz->insert(u"带走"_s);
    page().hpan->bz->setFocus(); // still in the box: the row is not stored yet
    EXPECT_EQ(custField(u"备注"_s), u""_s);
    page().addActClick(); // the grid is entered: the header row is stored
    EXPECT_EQ(custField(u"备注"_s), u"带走"_s);
    typeInto(0, u"数量"_s, u"4"_s);
    EXPECT_TRUE(stored().at(0).value(u"数量"_s).isNull()) << "still pending";
    EXPECT_TRUE(page().storePending()); // as the main window does before it closes
    EXPECT_DOUBLE_EQ(stored().at(0).value(u"数量"_s).toDouble(), 4);
}

TEST_F(DeliveryPageTest, RightClickMenuAddsDeletesAndDeletesAll)
{
    page().addActClick();
    page().addActClick();
    page().addActClick();
    ASSERT_EQ(stored().size(), 3);
    EXPECT_EQ(stored().at(2).value(u"客户名称"_s).toString(), u"甲影楼"_s);
    EXPECT_TRUE(stored().at(2).value(u"psid"_s).isNull()) << "only a catalogue pick ties a row to the node";

    grid().setCurrent(1);
    m_dialogs->answerNo();
    page().deleteActClick();
    EXPECT_EQ(grid().rowCount(), 3);
    m_dialogs->answerYes();
    page().deleteActClick();
    EXPECT_EQ(m_dialogs->lastText(), u"是否删除此送货商品?"_s);
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(stored().size(), 2);

    m_dialogs->answerYes();
    page().deleteAllActClick();
    EXPECT_EQ(m_dialogs->lastText(), u"是否删除全部送货商品?"_s);
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(page().listPanel->jedx->text(), u"人民币零圆整"_s);
}

TEST_F(DeliveryPageTest, ColumnSettingsHideTheQuantityAndSayStored)
{
    velmora::delivery::Tsetlm_Form *form = page().columnSettingsForm();
    EXPECT_EQ(form->windowTitle(), u"设置送货清单表格显示栏目"_s);
    ASSERT_EQ(form->checkBoxes.size(), 17);
    EXPECT_EQ(form->checkBoxes.first()->text(), u"商品编号/条码"_s);
    EXPECT_EQ(form->checkBoxes.last()->text(), u"采购单号"_s);

    // Closed without storing: nothing changes, the change stays pending in the dialog.
    form->checkBoxFor(u"数量"_s)->setChecked(false);
    form->BitBtn2Click();
    EXPECT_TRUE(grid().isColumnVisible(u"数量"_s));
    EXPECT_TRUE(db().scalar(SqlText(u"SELECT \"数量\" FROM setlm"_s)).toBool());

    form->checkBoxFor(u"税率"_s)->setChecked(false); // hgrid has no such column
    form->BitBtn1Click();
    EXPECT_FALSE(grid().isColumnVisible(u"数量"_s));
    EXPECT_TRUE(grid().isColumnVisible(u"金额"_s));
    EXPECT_EQ(m_dialogs->last().kind, Kind::Information);
    EXPECT_EQ(m_dialogs->last().caption, u"信息"_s);
    EXPECT_EQ(m_dialogs->lastText(), u"设置已经保存！"_s);
    EXPECT_FALSE(db().scalar(SqlText(u"SELECT \"数量\" FROM setlm"_s)).toBool());
    EXPECT_FALSE(db().scalar(SqlText(u"SELECT \"税率\" FROM setlm"_s)).toBool());

    // A new page (the next start) shows its designed columns whatever is stored.
    DeliveryPage again(db());
    EXPECT_TRUE(again.listPanel->hgrid->isColumnVisible(u"数量"_s));
}

} // namespace
