/*
 * The main window builds a fixed layout of twelve glyph buttons in one group box and hands each
 * click to a hook in the static Actions table from Hooks(). Press first refuses the click while
 * the window or group takes no input, and records the button in LastButton. The globals Main_Frm,
 * LastButton and DisconnectedText are read by Common_Unit and the other forms. The constructor
 * ends in FormCreate, FormShow runs on the first show only, and the window closes only through
 * End_BitBtn. A lost line arrives as a user event and resets the buttons.
 */
#include "shell/orvo/Main_Unit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include "platform/FileSys.h"
#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/orvo/ComDlg_Unit.h"
#include "shell/orvo/Common_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "shell/ui/FormRules.h"
#include "shell/ui/GlyphButton.h"
#include "shell/ui/Placement.h"
#include "shell/ui/Printer.h"
#include "shell/ui/WindowOwner.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TMain_Frm* Main_Frm = nullptr;
QPushButton* LastButton = nullptr;
std::string DisconnectedText;

namespace {
// Must be set through Main_SetProgramFolder before the window is constructed, because FormCreate
// reads it from the constructor. When empty, the executable's folder is used.
std::string g_programFolder;
}

// With its trailing separator, since FormCreate appends file masks such as "Icx*.tmp" directly.
void Main_SetProgramFolder(const std::string& dir) { g_programFolder = fsys::WithSlash(dir); }

// One function-local table is shared by every instance. An entry left empty makes its button's
// click do nothing (see Run).
TMain_Frm::Actions& TMain_Frm::Hooks() {
  static Actions a;
  return a;
}

TMain_Frm::TMain_Frm(QWidget* parent) : QWidget(parent) {
  // Set first: FormCreate's Common_SetDisconnected reaches the buttons through Main_Frm and would
  // change nothing while it was still null.
  Main_Frm = this;
  setObjectName("Main_Frm");
  // Every subform stands on it and stays above it.
  WindowOwner_SetMainWindow(this);
  // The close box is greyed: only End_BitBtn ends the program.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  setFixedSize(633, 453);
  setFont(Orvo_Font(12));

  Main_StsBar = new QStatusBar(this);
  // The status bar fills the bottom 25 pixels of the fixed 633 by 453 window, from y 428.
  Main_StsBar->setGeometry(0, 453 - 25, 633, 25);
  Main_StsBar->setSizeGripEnabled(false);

  SB_GB = new QGroupBox(this);
  SB_GB->setGeometry(8, 4, 617, 418);
  Bevel1 = new QFrame(SB_GB);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(307, 14, 4, 390);

  // The left column holds five buttons at y 18, 74, 130, 186 and 242. The right column holds
  // seven, with End at 18 + 6 × 56 + 8 = 362, set 8 pixels apart from Prn (298 to 339). End's
  // bottom at 403 stays inside the group's 418.
  const int lx = 18, rx = 326, y0 = 18, step = 56, rstep = 56;
  Conn_BitBtn = MakeButton(lx, y0);
  Disc_BitBtn = MakeButton(lx, y0 + step);
  Tel_BitBtn = MakeButton(lx, y0 + 2 * step);
  Save_BitBtn = MakeButton(lx, y0 + 3 * step);
  Load_BitBtn = MakeButton(lx, y0 + 4 * step);
  Edit_BitBtn = MakeButton(rx, y0);
  Spd_BitBtn = MakeButton(rx, y0 + rstep);
  KTel_BitBtn = MakeButton(rx, y0 + 2 * rstep);
  Dump_BitBtn = MakeButton(rx, y0 + 3 * rstep);
  Env_BitBtn = MakeButton(rx, y0 + 4 * rstep);
  Prn_BitBtn = MakeButton(rx, y0 + 5 * rstep);
  End_BitBtn = MakeButton(rx, y0 + 6 * rstep + 8);
  // Lang_Main sets no text for this button, so this is its only label.
  KTel_BitBtn->setText(U8("漢字電話機電話帳"));
  SetGlyphs();

  connect(Conn_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Conn_BitBtnClick);
  connect(Disc_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Disc_BitBtnClick);
  connect(Tel_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Tel_BitBtnClick);
  connect(Save_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Save_BitBtnClick);
  connect(Load_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Load_BitBtnClick);
  connect(Edit_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Edit_BitBtnClick);
  connect(Spd_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Spd_BitBtnClick);
  connect(KTel_BitBtn, &QPushButton::clicked, this, &TMain_Frm::KTel_BitBtnClick);
  connect(Dump_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Dump_BitBtnClick);
  connect(Env_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Env_BitBtnClick);
  connect(Prn_BitBtn, &QPushButton::clicked, this, &TMain_Frm::Prn_BitBtnClick);
  connect(End_BitBtn, &QPushButton::clicked, this, &TMain_Frm::End_BitBtnClick);

  // Runs last, once every button exists, because it sets their enabled states.
  FormCreate();
}

TMain_Frm::~TMain_Frm() {
  if (Main_Frm == this) Main_Frm = nullptr;
  if (LastButton && LastButton->window() == this) LastButton = nullptr;
}

// Parented to SB_GB, so hiding or disabling the group covers every button.
QPushButton* TMain_Frm::MakeButton(int x, int y) {
  auto* b = new TGlyphButton(SB_GB);
  b->setGeometry(x, y, 273, 41);
  b->setFont(Orvo_Font(11));
  return b;
}

void TMain_Frm::SetGlyphs() {
  // The desktop's icon theme first, then names the common themes carry,
  // then the style's own pixmaps.
  Conn_BitBtn->setIcon(FormRules_Glyph({"network-connect", "network-wired"}, QStyle::SP_DriveNetIcon));
  Disc_BitBtn->setIcon(FormRules_Glyph({"network-disconnect", "network-offline"}, QStyle::SP_BrowserStop));
  Tel_BitBtn->setIcon(FormRules_Glyph({"phone", "call-start"}, QStyle::SP_ComputerIcon));
  Save_BitBtn->setIcon(FormRules_Glyph({"document-save"}, QStyle::SP_DialogSaveButton));
  Load_BitBtn->setIcon(FormRules_Glyph({"document-open"}, QStyle::SP_DialogOpenButton));
  Edit_BitBtn->setIcon(FormRules_Glyph({"document-edit", "accessories-text-editor"},
                                       QStyle::SP_FileDialogDetailedView));
  Spd_BitBtn->setIcon(FormRules_Glyph({"x-office-address-book"}, QStyle::SP_FileDialogListView));
  KTel_BitBtn->setIcon(FormRules_Glyph({"address-book-new", "x-office-address-book"},
                                       QStyle::SP_FileDialogContentsView));
  Dump_BitBtn->setIcon(FormRules_Glyph({"text-x-generic"}, QStyle::SP_FileIcon));
  Env_BitBtn->setIcon(FormRules_Glyph({"preferences-system"}, QStyle::SP_FileDialogInfoView));
  Prn_BitBtn->setIcon(FormRules_Glyph({"printer", "document-print"}, QStyle::SP_DesktopIcon));
  End_BitBtn->setIcon(FormRules_Glyph({"application-exit", "system-log-out"}, QStyle::SP_DialogCloseButton));
}

// Looks at the left column top to bottom, then the right. After the disconnected states,
// Conn_BitBtn is the first enabled button and takes the focus.
void TMain_Frm::FocusFirstButton() {
  for (QPushButton* b : {Conn_BitBtn, Disc_BitBtn, Tel_BitBtn, Save_BitBtn, Load_BitBtn, Edit_BitBtn,
                         Spd_BitBtn, KTel_BitBtn, Dump_BitBtn, Env_BitBtn, Prn_BitBtn, End_BitBtn}) {
    if (b->isEnabled()) {
      b->setFocus();
      return;
    }
  }
}

void TMain_Frm::FormCreate() {
  ProgramDir = g_programFolder.empty() ? fsys::ExeDir() : g_programFolder;
  Common_SetDisconnected();
  Lang_Main(this);
  // Shown again because Common_SetDisconnected above ran before Lang_Main had filled
  // DisconnectedText.
  Main_StsBar->showMessage(ToQ(DisconnectedText));
  // Removes temporary files of these masks left in the program folder.
  TempFileDelete(ProgramDir + "Icx*.tmp");
  TempFileDelete(ProgramDir + "Dbs*.tmp");
  // Centred on the screen at start.
  CenterAtStart(this);
}

void TMain_Frm::FormShow() {
  Global_FillDataKinds(SystemType);
  setWindowTitle(U8("ORVO 主装置データ保守"));
  FocusFirstButton();
}

void TMain_Frm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // showEvent fires on every show, so shown_ keeps FormShow to the first one.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TMain_Frm::TempFileDelete(const std::string& pathMask) { fsys::DeleteMatching(pathMask); }

// Common_LeaveMain disables the group, and the printer and disconnect handlers disable the window.
// Either one makes every Press refuse.
bool TMain_Frm::TakesInput() const { return isEnabled() && SB_GB->isEnabled(); }

bool TMain_Frm::Press(QPushButton* b) {
  // A press that reaches a button while an activity runs starts nothing:
  // a second selection form, the telephone or a log-off would cut into it.
  if (!TakesInput()) return false;
  LastButton = b;
  return true;
}

// The precheck runs inside a FormDoor. A nonzero result is shown as a message number of four
// digits (12 gives "0012"), and the form is not opened. A null form returns false after the
// precheck passed. With hideFirst, the group is hidden before the form appears; in every case, it
// is hidden and disabled after the form is shown, 20 pixels below the main frame's top-left
// corner.
bool TMain_Frm::OpenSubform(QWidget* form, const std::function<int()>& precheck, bool hideFirst) {
  if (precheck) {
    FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
    if (!door) return false;
    int r = precheck();
    if (r != 0) {
      char num[16];
      std::snprintf(num, sizeof num, "%04d", r);
      MsgDlg_Show(num);
      return false;
    }
  }
  if (!form) return false;
  if (hideFirst) Common_LeaveMain();
  PlaceFrameAt(form, FrameTopLeft(this) + QPoint(0, 20));
  form->show();
  form->raise();
  form->activateWindow();
  Common_LeaveMain();
  return true;
}

namespace {
// An empty hook is skipped rather than called.
void Run(const std::function<void(TMain_Frm*)>& f, TMain_Frm* m) {
  if (f) f(m);
}
}  // namespace

void TMain_Frm::Conn_BitBtnClick() {
  if (!Press(Conn_BitBtn)) return;
  Run(Hooks().connect, this);
}

void TMain_Frm::Tel_BitBtnClick() {
  if (!Press(Tel_BitBtn)) return;
  Run(Hooks().telephone, this);
}

void TMain_Frm::Save_BitBtnClick() {
  if (!Press(Save_BitBtn)) return;
  // Save, load and speed dial set OperationKind (0, 1, 2) and clear SelectionReturn before the
  // hook runs, so the form it opens reads the kind of this press.
  OperationKind = 0;
  SelectionReturn = 0;
  Run(Hooks().save, this);
}

void TMain_Frm::Load_BitBtnClick() {
  if (!Press(Load_BitBtn)) return;
  OperationKind = 1;
  SelectionReturn = 0;
  Run(Hooks().load, this);
}

void TMain_Frm::Spd_BitBtnClick() {
  if (!Press(Spd_BitBtn)) return;
  OperationKind = 2;
  SelectionReturn = 0;
  Run(Hooks().speedDial, this);
}

void TMain_Frm::Edit_BitBtnClick() {
  if (!Press(Edit_BitBtn)) return;
  // Cleared before the command-file hook runs, as the selection buttons clear SelectionReturn.
  ComListReturn = 0;
  Run(Hooks().commandFiles, this);
}

void TMain_Frm::KTel_BitBtnClick() {
  if (!Press(KTel_BitBtn)) return;
  Run(Hooks().kanjiPhoneBook, this);
}

void TMain_Frm::Dump_BitBtnClick() {
  if (!Press(Dump_BitBtn)) return;
  // Set before the hook, which runs after it.
  DumpMode = 1;
  Run(Hooks().dumpViewer, this);
}

void TMain_Frm::Env_BitBtnClick() {
  if (!Press(Env_BitBtn)) return;
  Run(Hooks().environment, this);
}

void TMain_Frm::Prn_BitBtnClick() {
  // LastButton stays: the printer setup is no subform. The print system is
  // asked within bounds first: the toolkit's own list waits a minute on a
  // server that never answers. The bounded look still takes seconds on a
  // silent server: the window takes no input meanwhile and shows that the
  // program works.
  if (!TakesInput()) return;
  FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
  if (!door) return;
  const QPointer<TMain_Frm> self(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Disabling the window makes TakesInput false, so presses made while the print system is asked
  // start nothing.
  setEnabled(false);
  // The toolkit's printer list is asked only when Orvo_AnyPrinter reports a printer.
  const bool any = Orvo_AnyPrinter() && !QPrinterInfo::availablePrinters().isEmpty();
  QApplication::restoreOverrideCursor();
  // The program ended meanwhile: nothing is to appear after it.
  if (!self) return;
  setEnabled(true);
  if (!any) {
    MsgDlg_Show("9091");
    return;
  }
  QPrintDialog dlg(Orvo_Printer(), this);
  // The setup offers no printing to a file.
  dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
  dlg.setWindowTitle(U8("プリンタの設定"));
  // A setup, not a print: its confirm button only takes the settings.
  if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
      ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  }
  // The settings chosen here are kept in Orvo_Printer(), the printer the dialog was given.
  dlg.exec();
}

void TMain_Frm::End_BitBtnClick() {
  if (!Press(End_BitBtn)) return;
  {
    FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
    if (!door || MsgDlg_Show("7102") != 1) return;
  }
  // closeEvent accepts only while closing_ is set, so the close box and other close requests are
  // ignored.
  closing_ = true;
  close();
}

void TMain_Frm::Disc_BitBtnClick() {
  if (!Press(Disc_BitBtn)) return;
  FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
  if (!door) return;
  // Only OK (1) to message 7101 goes on; Cancel leaves the line and the buttons as they are.
  if (MsgDlg_Show("7101") != 1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The window takes no input while the disconnect hook runs, and the wait cursor shows that the
  // program works.
  setEnabled(false);
  Run(Hooks().disconnect, this);
  setEnabled(true);
  QApplication::restoreOverrideCursor();
  Common_SetDisconnected();
  Main_StsBar->showMessage(ToQ(DisconnectedText));
  // Common_SetDisconnected has just enabled Conn_BitBtn, so it can take the focus.
  Conn_BitBtn->setFocus();
}

void TMain_Frm::WMDisconnectNotice() {
  if (Hooks().disconnectNotice) Hooks().disconnectNotice();
  // With no subform open nobody else would notice the lost line, and the
  // buttons must not keep claiming a connection that is gone.
  if (!SB_GB->isHidden()) {
    // Reset only while the group is shown; an open subform has the group hidden and handles the
    // notice itself through the hook.
    Common_SetDisconnected();
    Main_StsBar->showMessage(ToQ(DisconnectedText));
  }
}

bool TMain_Frm::event(QEvent* e) {
  // A disconnect notice is a posted event of type QEvent::User + WM_DISCONNECT_NOTICE, and it is
  // consumed here.
  if (e->type() == static_cast<QEvent::Type>(QEvent::User + WM_DISCONNECT_NOTICE)) {
    WMDisconnectNotice();
    return true;
  }
  return QWidget::event(e);
}

void TMain_Frm::closeEvent(QCloseEvent* e) {
  // Every close that End_BitBtnClick did not start is refused.
  if (closing_) e->accept();
  else e->ignore();
}

// Sets the button texts and fills the globals DisconnectedText, PrintProgressCaption and
// PrintProgressText, which other code shows. FormCreate calls it after the first
// Common_SetDisconnected.
void Lang_Main(TMain_Frm* f) {
  f->setFont(Orvo_Font(12));
  f->Conn_BitBtn->setText(U8("回線接続"));
  f->Disc_BitBtn->setText(U8("回線切断"));
  f->Tel_BitBtn->setText(U8("簡易プログラム設定（電話機イメージ）"));
  f->Save_BitBtn->setText(U8("セーブ"));
  f->Load_BitBtn->setText(U8("ロード"));
  f->Edit_BitBtn->setText(U8("コマンドファイル編集"));
  f->Spd_BitBtn->setText(U8("短縮ダイヤル登録"));
  f->Dump_BitBtn->setText(U8("ダンプデータ参照"));
  f->Env_BitBtn->setText(U8("環境設定"));
  f->Prn_BitBtn->setText(U8("プリンタ設定"));
  f->End_BitBtn->setText(U8("システム終了"));
  DisconnectedText = *FromQ(U8("回線は切断されています。"));
  PrintProgressCaption = *FromQ(U8("印刷中"));
  PrintProgressText = *FromQ(U8("しばらくお待ちください..."));
}
