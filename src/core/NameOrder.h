#pragma once

#include <QStringView>

namespace velmora::core {

// The order of names as the shop's Windows sorted them: Chinese by pinyin (阿, 北, 大,
// ... 张), through ICU's collation for zh_CN. Names the collation finds equal are
// ordered by their characters, so a sort never depends on the order rows came in.
// Negative, zero or positive, like QString::compare.
int compareNames(QStringView a, QStringView b);

} // namespace velmora::core
