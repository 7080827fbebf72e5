// An impatient dealer on the link forms: a handler's own accelerator, then a
// second accelerator or the window manager's close a few tens of
// milliseconds later, while the first button is still down or its question
// is up. The second press must not act: not behind the first's question,
// not after it, and the form must still be there when the question is
// answered.
#include <QTest>

#include "tests/link/ui/FormFixture.h"
#include "tests/support/ui/SecondKey.h"

namespace {

enum class Form { Conn, Env };
constexpr Qt::Key kAltF4 = kWindowClose;

struct Row {
  const char* what;
  Form form;
  Qt::Key first;   // with Alt
  Qt::Key second;  // with Alt; kAltF4: the window manager's close
  int gapMs;
  std::vector<int> answers;
  std::vector<std::string> shown;
};

class LinkDoor : public LinkForms {
 protected:
  QWidget* Open(Form f) {
    if (f == Form::Conn) {
      main->Conn_BitBtn->click();
      return Conn_Frm;
    }
    main->Env_BitBtn->click();
    return Env_Frm;
  }
};

TEST_F(LinkDoor, ASecondKeyDuringAHandlerGoesNowhere) {
  // Ethernet with an address that cannot be used: a connect that got
  // through would show "9088".
  const std::string environ = dir.path() + "CONTROL.DAT," + dir.path() + "data," + dir.path() +
                              "screens,1,1,1,1,05,,10,10,10,ATZ,ATD,,+++,ATH,1,03,02,11000,0\r\n";
  const std::string connect = "2,4,0,0,n,,\"230.  1.  1.  1\"\r\n";
  const std::vector<Row> rows{
      {"store, then back", Form::Conn, Qt::Key_R, Qt::Key_E, 30, {1, 1}, {"M7008", "M9088"}},
      {"store, then close", Form::Conn, Qt::Key_R, kAltF4, 30, {1, 1}, {"M7008", "M9088"}},
      {"store, then connect", Form::Conn, Qt::Key_R, Qt::Key_C, 30, {1, 1}, {"M7008", "M9088"}},
      {"connect, then back", Form::Conn, Qt::Key_C, Qt::Key_E, 10, {1}, {"M9088"}},
      {"connect, then close", Form::Conn, Qt::Key_C, kAltF4, 50, {1}, {"M9088"}},
      {"connect, then store", Form::Conn, Qt::Key_C, Qt::Key_R, 30, {1}, {"M9088"}},
      {"environment, then back", Form::Env, Qt::Key_R, Qt::Key_E, 30, {1, 1}, {"M7006", "M7007"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    dir.Write("ENVIRON.DAT", environ);
    dir.Write("data/USER.INF", "test\r\n");
    dir.Write("CONNECT.DAT", connect);
    QWidget* form = Open(r.form);
    ASSERT_TRUE(form->isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    {
      DialogScript s;
      s.ReadFor(150);
      for (int a : r.answers) s.Then(a);
      QTimer::singleShot(r.gapMs, form, [form, &r] { PressWithAlt(form, r.second); });
      PressWithAlt(form, r.first);
      // The first press clicks a moment after its key; its question is up
      // until the script answers it.
      QTest::qWait(800);
      EXPECT_EQ(s.Shown(), r.shown);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(main->SB_GB->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The store went through once, with what the form showed.
    if (r.form == Form::Conn) {
      EXPECT_EQ(dir.Read("CONNECT.DAT"), connect);
      static_cast<TConn_Frm*>(form)->Exit_BitBtn->click();
    } else {
      EXPECT_EQ(dir.Read("ENVIRON.DAT"), environ);
      static_cast<TEnv_Frm*>(form)->Ext_BitBtn->click();
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(main->SB_GB->isVisible());
  }
}

}  // namespace
