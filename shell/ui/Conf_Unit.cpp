/*
 * Builds the numbered dialog frame and the confirmation dialog on top of it, and installs the form
 * rules when the application starts. The dialog has two uses: a modal message, set with SetContent
 * and run with ShowModal for a result of 1 or 2, and a modeless Cancel-only progress box, run
 * through BeginProgress, a check of CancelRequested, and EndProgress. The Cancel button, Esc and
 * the close box all go through Cancel_BitBtnClick.
 */
#include "shell/ui/Conf_Unit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/ui/FormRules.h"

// Here, beside the font helper that every form's unit calls, so that each
// program that has forms links it and gets the form rules with its
// application object.
Q_COREAPP_STARTUP_FUNCTION(FormRules_Install)

QFont Orvo_Font(int pixelSize) { return Orvo_FontNamed("ＭＳ 明朝", pixelSize); }

QFont Orvo_FontNamed(const char* utf8Name, int pixelSize) {
  QFont f(U8(utf8Name));
  f.setPixelSize(pixelSize);
  return f;
}

TNumberedDlg::TNumberedDlg(QWidget* parent) : QDialog(parent) {
  // No title-bar buttons: the dialog ends only through its own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setFixedSize(426, 178);
  Ok_BitBtn = new QPushButton(this);
  Ok_BitBtn->setGeometry(48, 136, 100, 32);
  Ok_BitBtn->setDefault(true);
  Cancel_BitBtn = new QPushButton(this);
  Cancel_BitBtn->setGeometry(162, 136, 100, 32);
  Help_BitBtn = new QPushButton(this);
  Help_BitBtn->setGeometry(276, 136, 100, 32);
  Help_BitBtn->hide();
  // Only OK is wired here; TConf_Dlg connects Cancel itself.
  connect(Ok_BitBtn, &QPushButton::clicked, this, [this] { done(1); });
}

int TNumberedDlg::ExecWithAButton() {
  if (Ok_BitBtn->isHidden() && Cancel_BitBtn->isHidden()) Ok_BitBtn->setVisible(true);
  // Any result other than OK's done(1), including Cancel's done(2) or a plain reject, becomes 2.
  return exec() == 1 ? 1 : 2;
}

TConf_Dlg::TConf_Dlg(QWidget* parent) : TNumberedDlg(parent) {
  setObjectName("Conf_Dlg");
  setWindowTitle(U8("確認"));
  Msg_Bvl = new QFrame(this);
  Msg_Bvl->setFrameShape(QFrame::Box);
  Msg_Bvl->setGeometry(8, 8, 410, 118);
  Msg_Lbl = new QLabel(this);
  Msg_Lbl->setGeometry(20, 16, 386, 102);
  Msg_Lbl->setWordWrap(true);
  Msg_Lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Both buttons stay hidden until SetContent or BeginProgress chooses which to show.
  Ok_BitBtn->hide();
  Cancel_BitBtn->hide();
  connect(Cancel_BitBtn, &QPushButton::clicked, this, &TConf_Dlg::Cancel_BitBtnClick);
  FormCreate();
}

void TConf_Dlg::FormCreate() { Lang_Conf(this); }

void TConf_Dlg::SetContent(const MsgDlgContent& m) {
  setWindowTitle(ToQ(m.caption));
  // Message texts may carry CRLF line ends; each pair becomes one newline for the label.
  Msg_Lbl->setText(ToQ(m.text).replace(U8("\r\n"), U8("\n")));
  Ok_BitBtn->setVisible(m.ok);
  Cancel_BitBtn->setVisible(m.cancel);
  Help_BitBtn->setVisible(false);
  // Cancel becomes the default only if it is offered; with ok=true, cancel=false and
  // cancelDefault=true, OK stays the default.
  SetCancelDefault(m.cancel && m.cancelDefault);
}

void TConf_Dlg::SetCancelDefault(bool on) {
  cancelDefault_ = on;
  Ok_BitBtn->setDefault(!on);
  Cancel_BitBtn->setDefault(on);
}

void TConf_Dlg::BeginProgress(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  Msg_Lbl->setText(text);
  Ok_BitBtn->hide();
  Help_BitBtn->hide();
  Cancel_BitBtn->show();
  SetCancelDefault(false);
  // A second call while the box is shown only changes the texts.
  if (!isVisible()) {
    setModal(false);
    show();
  }
  // The flag is reset after each begin, so a Cancel from an earlier loop cannot stop a new one.
  CancelRequested = 0;
}

void TConf_Dlg::EndProgress() { hide(); }

void TConf_Dlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TConf_Dlg::FormShow() {
  CenterOnScreen(this);
  // Cancel gets the focus when it is the default; otherwise the first visible of OK, Cancel and
  // Help does.
  if (cancelDefault_ && !Cancel_BitBtn->isHidden()) Cancel_BitBtn->setFocus();
  else if (!Ok_BitBtn->isHidden()) Ok_BitBtn->setFocus();
  else if (!Cancel_BitBtn->isHidden()) Cancel_BitBtn->setFocus();
  else if (!Help_BitBtn->isHidden()) Help_BitBtn->setFocus();
}

void TConf_Dlg::Cancel_BitBtnClick() {
  CancelRequested = 1;
  emit cancelPressed();
  // The modeless progress box stays open; its loop reads CancelRequested and calls EndProgress.
  if (isModal()) done(2);
}

void TConf_Dlg::reject() {
  // Esc counts as Cancel only where Cancel is offered.
  if (!Cancel_BitBtn->isHidden()) Cancel_BitBtnClick();
}

void TConf_Dlg::closeEvent(QCloseEvent* e) {
  if (!Cancel_BitBtn->isHidden()) {
    Cancel_BitBtnClick();
    if (!isModal()) {
      e->ignore();  // the progress box is hidden by its loop, not by a close
      return;
    }
  } else {
    // With Cancel hidden, the close box does nothing, so an OK-only message ends only through OK.
    e->ignore();
  }
}

void Lang_Conf(TConf_Dlg* dlg) {
  QFont f = Orvo_Font(12);
  dlg->setFont(f);
  dlg->Ok_BitBtn->setText(U8("ＯＫ(&O)"));
  dlg->Cancel_BitBtn->setText(U8("ｷｬﾝｾﾙ(&C)"));
  dlg->Help_BitBtn->setText(U8("ﾍﾙﾌﾟ(&H)"));
}
