#pragma once

// Window tests: the store, then the window. SetUpWindow() runs only once the store exists (see
// DbTest), and TearDownWindow() before the store goes, so a window is never built on a store
// that is not there and never outlives it.
//
//   class MyWindowTest : public velmora::test::WindowTest {
//       void SetUpWindow() override { m_w = std::make_unique<TMyForm>(db()); showActive(m_w.get()); }
//       void TearDownWindow() override { m_w.reset(); }
//   };
#include "support/TestDatabase.h"
#include "support/WindowHelpers.h"

namespace velmora::test {

template <typename Store> class WindowFixture : public Store {
  protected:
    virtual void SetUpWindow() {}
    virtual void TearDownWindow() {}

  private:
    void SetUpStore() final { SetUpWindow(); }
    void TearDownStore() final { TearDownWindow(); }
};

// On defaultEngine().
using WindowTest = WindowFixture<DbTest>;
// With the engine as parameter (VELMORA_INSTANTIATE_ENGINES).
using EngineWindowTest = WindowFixture<DbEngineTest>;

} // namespace velmora::test
