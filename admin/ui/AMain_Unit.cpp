/*
 * The administrator's main window: a fixed window whose group box holds two buttons that open the
 * modem and data-copy subforms over it, and an end button. Showing it stores the admin folder in
 * the shared AdminDir, which both subforms read. Opening a subform hides the group box, so one
 * subform is open at a time until its back button shows the box again through the global AMain_Frm
 * pointer. A close is accepted only after End_BBtnClick has passed FormDoor and the confirmation
 * and set ending_.
 */
#include "admin/ui/AMain_Unit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "admin/AdminGbl_Unit.h"
#include "admin/ui/ComDlgNew_Unit.h"
#include "admin/ui/DataCopy_Unit.h"
#include "admin/ui/ModemSet_Unit.h"
#include "platform/Cp932.h"
#include "platform/FileSys.h"
#include "platform/ui/QtText.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "shell/ui/WindowOwner.h"

// Subforms use this pointer to restore the button group when they leave. The destructor clears it
// only while it still points at this window.
TAMain_Frm* AMain_Frm = nullptr;

namespace {

// A full-width button in the group box. Only the y position differs between the three buttons.
QPushButton* MainButton(QWidget* parent, int y) {
  auto* b = new QPushButton(parent);
  b->setGeometry(20, y, 290, 44);
  return b;
}

}  // namespace

TAMain_Frm::TAMain_Frm(QWidget* parent) : QWidget(parent) {
  AMain_Frm = this;
  setObjectName("AMain_Frm");
  // Its two subforms stand on it and stay above it.
  WindowOwner_SetMainWindow(this);
  // Single border and a greyed close: the program ends through End_BBtn only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  setFixedSize(346, 280);
  SB_GrpBox = new QGroupBox(this);
  SB_GrpBox->setGeometry(8, 4, 330, 268);
  BitBtn1 = MainButton(SB_GrpBox, 28);
  BitBtn2 = MainButton(SB_GrpBox, 92);
  End_BBtn = MainButton(SB_GrpBox, 200);
  connect(BitBtn1, &QPushButton::clicked, this, &TAMain_Frm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TAMain_Frm::BitBtn2Click);
  connect(End_BBtn, &QPushButton::clicked, this, &TAMain_Frm::End_BBtnClick);
  Lang_AMain(this);
}

TAMain_Frm::~TAMain_Frm() {
  if (AMain_Frm == this) AMain_Frm = nullptr;
}

void TAMain_Frm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only a show made by the program runs FormShow. Spontaneous shows from the window system do not
  // reset AdminDir and the focus.
  if (!e->spontaneous()) FormShow();
}

void TAMain_Frm::FormShow() {
  // AdminDir is set here, before either subform can be opened, because both subforms take their
  // folder from it.
  AdminDir = fsys::WithSlash(Admin_ProgramFolder());
  CenterOnScreen(this);
  BitBtn1->setFocus();
}

void TAMain_Frm::OpenSubform(QWidget* f) {
  if (!f) return;
  // The subform covers the window below its top 20 pixels. For example, a main window at (100, 50)
  // that is 280 high puts a subform at (100, 70), 260 high and keeping its own width.
  f->setGeometry(geometry().left(), geometry().top() + 20, f->width(), height() - 20);
  f->show();
  f->raise();
  f->activateWindow();
  // With the buttons hidden, no second subform can be opened until the open one shows the box
  // again on leaving.
  SB_GrpBox->hide();
}

// A subform opened while 7103 asks would stand over the question and be
// ended with the program.
void TAMain_Frm::BitBtn1Click() {
  if (!FormDoor::Busy(this)) OpenSubform(ModemSet_Frm);
}

void TAMain_Frm::BitBtn2Click() {
  if (!FormDoor::Busy(this)) OpenSubform(DataCopy_Frm);
}

void TAMain_Frm::End_BBtnClick() {
  FormDoor door(this);
  if (!door) return;
  // Only a result of 1 from the dialog goes on to end the program. Any other answer leaves the
  // window open.
  if (admin::MsgDlg_Show("7103") != 1) return;
  ending_ = true;
  // The door refuses every close while it is open: this one waits for it.
  FormDoor::CloseForm(this);
}

void TAMain_Frm::closeEvent(QCloseEvent* e) {
  if (ending_) e->accept();
  else e->ignore();
}

// Converts the caption to CP932 and pads it with spaces to 37 bytes. A failed conversion yields 37
// spaces. For example, "終  了" is 6 bytes (two 2-byte kanji and two spaces), so 31 spaces are
// added.
QString AMain_ButtonCaption(const char* utf8) {
  std::string s = cp932::FromUtf8(utf8).value_or(std::string());
  if (s.size() < 37) s.append(37 - s.size(), ' ');
  return ToQ(s);
}

void Lang_AMain(TAMain_Frm* f) {
  f->setFont(Orvo_Font(12));
  f->setWindowTitle(U8("管理者設定"));
  f->BitBtn1->setText(AMain_ButtonCaption("モデム情報設定"));
  f->BitBtn2->setText(AMain_ButtonCaption("管理者設定データコピー"));
  f->End_BBtn->setText(AMain_ButtonCaption("終  了"));
}
