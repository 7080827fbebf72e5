/*
 * Runs a telephone session with the exchange from a form of buttons. Each button click, and each
 * key the form filters, sends one code through Tel_ComSend. A TCommWatch thread passes received
 * data to a TelDisplayStream, which reports through the nested Outputs class. Outputs moves
 * display updates to the UI thread with queued calls, writes dumps to a TelDumpFile or to a
 * QtDumpCanvas on the printer, and can send the abort code. FormShow opens the session; FormClose
 * stops the watcher, ends the transport, then drops watch_, stream_ and timer_. Messages from the
 * receive side reach event() as offsets from QEvent::User.
 */
#include "phone/ui/Tel_Unit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <chrono>
#include <thread>

#include "link/Comm_Unit.h"
#include "link/UserTimerUnit.h"
#include "link/ui/LinkHooks.h"
#include "platform/FileSys.h"
#include "phone/ui/TelKeyMap.h"
#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/orvo/ComDlg_Unit.h"
#include "shell/orvo/Common_Unit.h"
#include "shell/orvo/Main_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "shell/ui/PathLabel.h"
#include "shell/ui/Printer.h"

// Set by the constructor to the newest form; the destructor clears it only while it still points
// at that form.
TTel_Frm* Tel_Frm = nullptr;

namespace {

// The dump listing on the program's printer. Runs on the receive thread;
// the font is made, and whether the printer is ready decided, on the UI
// thread beforehand.
class QtDumpCanvas : public TelPrintCanvas {
 public:
  // ready_ refers to the form's printerReady_, so the canvas must not outlive the form; being a
  // member of Outputs, which the form owns, keeps that order.
  explicit QtDumpCanvas(const std::atomic<bool>& ready) : ready_(ready), font_(Orvo_Font(12)) {
    font_.setPointSize(8);
  }
  bool Begin(const std::string& jobName) override {
    // With no printer the job would vanish without a word: it is refused,
    // and the form says so.
    if (!ready_) return false;
    // The printer is fetched again for every job, so each dump goes to the printer configured at
    // that moment; the pointer is never deleted here.
    printer_ = Orvo_Printer();
    printer_->setDocName(QString::fromStdString(jobName));
    painter_ = std::make_unique<QPainter>();
    // After a failed begin there is no painter: PageHeight then gives 0, LineHeight 1, and Text
    // and NewPage do nothing until the next successful Begin.
    if (!painter_->begin(printer_)) {
      painter_.reset();
      return false;
    }
    painter_->setFont(font_);
    return true;
  }
  int PageHeight() override { return painter_ ? painter_->device()->height() : 0; }
  // Measured against the printer device, so the height is in that device's units, the same units
  // PageHeight uses.
  int LineHeight() override { return painter_ ? QFontMetrics(font_, painter_->device()).height() : 1; }
  void Text(int y, const std::string& text) override {
    if (!painter_ || text.empty()) return;
    // Each line is drawn in a box one line high and the full page width, starting at the y the
    // caller gives; the caller decides page breaks from PageHeight and LineHeight.
    QRect r(0, y, painter_->device()->width(), LineHeight());
    painter_->drawText(r, Qt::AlignLeft | Qt::AlignTop, ToQ(text));
  }
  void NewPage() override {
    // The page break goes to the printer; the painter stays active across pages until End.
    if (painter_) printer_->newPage();
  }
  void End() override {
    if (painter_) painter_->end();
    // Dropping the painter makes later calls do nothing until the next Begin.
    painter_.reset();
  }

 private:
  const std::atomic<bool>& ready_;
  QFont font_;
  QPrinter* printer_ = nullptr;
  std::unique_ptr<QPainter> painter_;
};

}  // namespace

// The interpreter's outputs: the form's labels through queued calls with
// copies (the UI thread may be waiting for the receive thread), the dump
// file, the printer and the abort code.
class TTel_Frm::Outputs : public TelStreamOutputs {
 public:
  // canvas_ is built with a reference to printerReady_, so it always reads the value the UI thread
  // decided last.
  explicit Outputs(TTel_Frm* f) : f_(f), canvas_(f->printerReady_) {}
  void ShowLine(int line, const std::string& text) override {
    // The pointer is copied into a local so that the lambda captures the form, not this Outputs
    // object.
    TTel_Frm* f = f_;
    QMetaObject::invokeMethod(f, [f, line, text] { f->DispLine_Show(line, text); }, Qt::QueuedConnection);
  }
  void ClearLine(int line) override {
    TTel_Frm* f = f_;
    QMetaObject::invokeMethod(f, [f, line] { f->DispLine_Clear(line); }, Qt::QueuedConnection);
  }
  void ShowDumpLine(const std::string& text, int count) override {
    TTel_Frm* f = f_;
    QMetaObject::invokeMethod(f, [f, text, count] { f->DumpLine_Show(text, count); }, Qt::QueuedConnection);
  }
  void Beep() override {
    // The beep is queued to the application object so that this GUI call runs on the UI thread,
    // not on the receive thread.
    QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
  }
  // The sleep blocks the receive thread that called it; the UI thread is not held up.
  void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // The path is read when the file opens, so a path changed by Chg_BitBtnClick applies from the
  // next dump on.
  bool DumpOpen() override { return file_.Open(f_->Session().DumpPath()); }
  bool DumpWrite(uint8_t b) override { return file_.Write(b); }
  bool DumpClose() override { return file_.Close(); }
  TelPrintCanvas* Printer() override { return &canvas_; }
  void SendAbort() override { Tel_ComSend(f_->Session(), TEL_CODE_ABORT_DUMP); }

 private:
  TTel_Frm* f_;
  TelDumpFile file_;
  QtDumpCanvas canvas_;
};

namespace {

// autoDefault is off so that a focused button does not become the default for Return; keys reach
// the exchange as codes through FormKeyDown instead.
QPushButton* Button(QWidget* parent, int x, int y, int w = 56, int h = 28) {
  auto* b = new QPushButton(parent);
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

QLabel* Label(QWidget* parent, int x, int y, int w, int h = 18) {
  auto* l = new QLabel(parent);
  l->setGeometry(x, y, w, h);
  return l;
}

}  // namespace

TTel_Frm::TTel_Frm(QWidget* parent) : QWidget(parent) {
  Tel_Frm = this;
  setObjectName("Tel_Frm");
  // No close box: only the Close button and the receive side end a session.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  // The size is fixed because every child below is placed at absolute coordinates.
  setFixedSize(640, 560);

  auto* disp = new QFrame(this);
  disp->setGeometry(16, 12, 320, 176);
  disp->setFrameShape(QFrame::Box);
  disp->setStyleSheet("QFrame { background: #c8dcc0; }");
  // Rows are 24 pixels apart: the seventh label sits at y 150 and ends at 172, inside the
  // 176-pixel frame.
  for (int i = 0; i < 7; ++i) {
    Disp_Lbl[i] = Label(disp, 8, 6 + 24 * i, 304, 22);
    Disp_Lbl[i]->setObjectName(QString("Disp%1_Lbl").arg(i + 1));
  }
  for (int i = 0; i < 10; ++i) {
    Sys_BitBtn[i] = Button(this, 16 + 32 * i, 196, 30, 26);
    Sys_BitBtn[i]->setObjectName(QString("Sys%1_BitBtn").arg(i + 1));
  }
  Home_Lbl = Label(this, 16, 224, 80);
  PageDown_BitBtn = Button(this, 16, 246, 40);
  Page_Lbl = Label(this, 60, 250, 100);
  PageUp_BitBtn = Button(this, 164, 246, 40);
  Set_BitBtn = Button(this, 250, 246, 86);

  for (int i = 0; i < 12; ++i) {
    // This gives two columns of six. For example, i = 7 gives column 1 and row 1, which puts the
    // label at (494, 52) and the button at (566, 48).
    int col = i / 6, row = i % 6;
    FF_Lbl[i] = Label(this, 352 + 142 * col, 14 + 38 * row, 70);
    FF_BitBtn[i] = Button(this, 424 + 142 * col, 10 + 38 * row, 60, 26);
    FF_BitBtn[i]->setObjectName(QString("FF%1_BitBtn").arg(i + 1));
  }

  // Dial pad: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #
  for (int d = 1; d <= 9; ++d) Dial_BitBtn[d] = Button(this, 16 + 62 * ((d - 1) % 3), 290 + 34 * ((d - 1) / 3));
  // Digits 1 to 9 took columns (d-1)%3 and rows (d-1)/3 (digit 5 lands at 78, 324). The bottom row
  // at y 392 = 290 + 3·34 holds star, 0 and sharp.
  DialStar_BitBtn = Button(this, 16, 392);
  Dial_BitBtn[0] = Button(this, 78, 392);
  DialSharpe_BitBtn = Button(this, 140, 392);
  for (int d = 0; d <= 9; ++d) Dial_BitBtn[d]->setObjectName(QString("Dial%1_BitBtn").arg(d));

  ReDisp_Lbl = Label(this, 214, 276, 80);
  ReDial_BitBtn = Button(this, 214, 294, 90);
  Clear_Lbl = Label(this, 214, 324, 80);
  Hook_BitBtn = Button(this, 214, 342, 90);
  Left_Lbl = Label(this, 214, 372, 80);
  Short_BitBtn = Button(this, 214, 390, 90);
  Right_Lbl = Label(this, 312, 276, 80);
  Conf_BitBtn = Button(this, 312, 294, 90);
  Reg_Lbl = Label(this, 312, 324, 80);
  Rsv_BitBtn = Button(this, 312, 342, 90);
  Vol_Lbl = Label(this, 312, 372, 140);
  VolDown_BitBtn = Button(this, 312, 390, 44);
  VolUp_BitBtn = Button(this, 358, 390, 44);

  OutPut_GrpBox = new QGroupBox(this);
  OutPut_GrpBox->setGeometry(16, 430, 520, 120);
  File_RdoBtn = new QRadioButton(OutPut_GrpBox);
  File_RdoBtn->setGeometry(12, 20, 90, 20);
  Printer_RdoBtn = new QRadioButton(OutPut_GrpBox);
  Printer_RdoBtn->setGeometry(12, 44, 90, 20);
  FileName_Lbl = Label(OutPut_GrpBox, 108, 22, 320);
  Chg_BitBtn = Button(OutPut_GrpBox, 432, 16, 80);
  for (int i = 0; i < 3; ++i) Dump_Lbl[i] = Label(OutPut_GrpBox, 12, 68 + 16 * i, 500, 16);

  HelpBitBtn = new THelpBitBtn(this);
  HelpBitBtn->setGeometry(548, 470, 84, 30);
  HelpBitBtn->setAutoDefault(false);
  Ext_BitBtn = Button(this, 548, 510, 84, 30);
  Tel_FInpDlg = new TFInpDlg(this);

  // Assumes the SYS, FF and DIAL codes each form a run of consecutive values starting at their
  // first code.
  for (int i = 0; i < 10; ++i) buttons_[static_cast<uint8_t>(TEL_KEY_SYS1 + i)] = Sys_BitBtn[i];
  for (int i = 0; i < 12; ++i) buttons_[static_cast<uint8_t>(TEL_KEY_FF1 + i)] = FF_BitBtn[i];
  for (int d = 0; d <= 9; ++d) buttons_[static_cast<uint8_t>(TEL_KEY_DIAL0 + d)] = Dial_BitBtn[d];
  buttons_[TEL_KEY_SET] = Set_BitBtn;
  buttons_[TEL_KEY_PAGE_UP] = PageUp_BitBtn;
  buttons_[TEL_KEY_PAGE_DOWN] = PageDown_BitBtn;
  buttons_[TEL_KEY_STAR] = DialStar_BitBtn;
  buttons_[TEL_KEY_SHARP] = DialSharpe_BitBtn;
  buttons_[TEL_KEY_REDIAL] = ReDial_BitBtn;
  buttons_[TEL_KEY_HOOK] = Hook_BitBtn;
  buttons_[TEL_KEY_SHORT] = Short_BitBtn;
  buttons_[TEL_KEY_CONF] = Conf_BitBtn;
  buttons_[TEL_KEY_RSV] = Rsv_BitBtn;
  buttons_[TEL_KEY_VOL_UP] = VolUp_BitBtn;
  buttons_[TEL_KEY_VOL_DOWN] = VolDown_BitBtn;
  for (auto& [code, b] : buttons_) {
    // The code is copied because a structured binding cannot be captured by a lambda before C++20.
    uint8_t c = code;
    connect(b, &QPushButton::clicked, this, [this, c] { ComSend(c); });
  }
  // On the state change, so that the keyboard and accessibility switch the
  // output as a click does.
  connect(File_RdoBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) File_RdoBtnClick();
  });
  connect(Printer_RdoBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Printer_RdoBtnClick();
  });
  // A click on the printer when it is already the output changes no state,
  // so no toggle comes: the printer is looked at again all the same, so that
  // one set up since then takes the next dump. A click that does toggle has
  // looked at it already.
  connect(Printer_RdoBtn, &QRadioButton::pressed, this, [this] { printerChosenAtPress_ = Printer_RdoBtn->isChecked(); });
  connect(Printer_RdoBtn, &QRadioButton::clicked, this, [this] {
    if (!printerChosenAtPress_ || state_.TelOutputMode != 2) return;
    FormDoor door(this);
    // printerReady_ is atomic because the receive thread reads it while this assignment can happen
    // at any moment.
    if (door) printerReady_ = Orvo_PrinterReady(Orvo_Printer());
  });
  connect(Chg_BitBtn, &QPushButton::clicked, this, &TTel_Frm::Chg_BitBtnClick);
  connect(Ext_BitBtn, &QPushButton::clicked, this, &TTel_Frm::Ext_BitBtnClick);

  // Every key passes the form before the control that has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

  // outputs_ lives as long as the form and serves every session, while stream_, watch_ and timer_
  // are made anew in each FormShow.
  outputs_ = std::make_unique<Outputs>(this);
  Lang_Tel(this);
}

TTel_Frm::~TTel_Frm() {
  // A session still open at the program's end: its thread must not
  // outlive the form it reports to.
  state_.TelEndRequest = true;
  // Same order as FormClose: the stop request and the cleared event mask come before watch_ is
  // released.
  if (!state_.ethernet) Comm_SetEventMask(0);
  watch_.reset();
  if (Tel_Frm == this) Tel_Frm = nullptr;
}

QPushButton* TTel_Frm::ButtonFor(uint8_t code) const {
  auto it = buttons_.find(code);
  return it == buttons_.end() ? nullptr : it->second;
}

void TTel_Frm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only a show made by the program, with no session open, starts one; a spontaneous show, such as
  // a restore from the window system, changes nothing.
  if (!e->spontaneous() && !sessionOpen_) FormShow();
}

void TTel_Frm::FormShow() {
  sessionOpen_ = true;
  closing_ = false;
  state_.TelLanReady = false;
  state_.TelEndRequest = false;
  state_.TelLanStopped = false;
  state_.TelWatcherDone = false;
  state_.TelStartFailed = false;
  // rcvMs starts at RcvTimeOutMs and may be changed through the pointer. The returned folder seeds
  // both the default file and the folder offered by Chg_BitBtnClick.
  int rcvMs = RcvTimeOutMs;
  const std::string folder = Tel_ReadDumpFolder(&rcvMs);
  state_.rcvTimeOutMs = rcvMs;
  for (QLabel* l : Disp_Lbl) l->clear();
  for (QLabel* l : Dump_Lbl) l->clear();
  state_.TelRecvState = 0;
  state_.TelOutputMode = 1;
  // If the printer was still checked from an earlier session, this emits toggled and runs
  // SwitchOutput(1) too.
  File_RdoBtn->setChecked(true);
  FileName_Lbl->setEnabled(true);
  Chg_BitBtn->setEnabled(true);
  state_.TelDumpOutput = 0;
  state_.TelDispLine = 0;
  proposedFolder_ = folder;
  const std::string file = Tel_DefaultDumpFile(folder);
  PathLabel_Show(FileName_Lbl, NameToQ(file));
  state_.SetDumpPath(file);
  HelpBitBtn->AttachHelp(ProgramDir, "Telephone.Hlp");

  // Read once here; FormClose and the destructor rely on state_.ethernet staying the same for the
  // whole session.
  state_.ethernet = EthernetMode == 1;
  state_.post = [this](int msg) { Link_PostToForm(this, msg); };
  // The stream refers to state_ and outputs_, and the watcher refers to the stream; FormClose
  // therefore releases them in the order watch_, then stream_.
  stream_ = std::make_unique<TelDisplayStream>(state_, *outputs_);
  portUsed_ = false;
  if (state_.ethernet) {
    timer_ = std::make_unique<UserTimer>(this);
    // The result of the start is not checked here; the watcher is made in any case. On serial, the
    // watcher exists only when the port started, and portUsed_ tells FormClose to end it.
    Tel_StartEthernet(state_, *timer_);
    watch_ = std::make_unique<TCommWatch>(state_, *stream_);
  } else if (Tel_StartSerial(state_)) {
    portUsed_ = true;
    watch_ = std::make_unique<TCommWatch>(state_, *stream_);
  }
  Sys_BitBtn[0]->setFocus();
}

void TTel_Frm::CloseByProgram() {
  if (!isVisible() || closing_) return;
  // Set before close() so that closeEvent accepts this close. Any other close request is ignored,
  // and a second call during the close does nothing.
  closing_ = true;
  close();
}

void TTel_Frm::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TTel_Frm::FormClose() {
  // Guards against a second teardown if a close event arrives again.
  if (!sessionOpen_) return;
  sessionOpen_ = false;
  if (state_.ethernet) {
    state_.TelLanReady = false;
    // The loop ends on its own after an error; otherwise it is told to.
    state_.TelEndRequest = true;
    // Joined before the transport ends and before the members are reset, so the receive thread no
    // longer uses any of them.
    if (watch_) watch_->Join();
    Tel_EndEthernet(state_, timer_);
  } else if (portUsed_) {
    Comm_SetEventMask(0);
    if (watch_) watch_->Join();
    Tel_EndSerial(state_);
  }
  watch_.reset();
  stream_.reset();
  timer_.reset();
  // Cleared so that a key held while the form closed does not block the first key of the next
  // session.
  TelKeyLatch = false;
  // After a lost LAN line the program goes to its disconnected state and clears LineLost;
  // otherwise control returns to the main window.
  if (EthernetMode == 1 && LineLost != 0) {
    Common_SetDisconnected();
    LineLost = 0;
  } else {
    Common_ReturnToMain();
  }
}

void TTel_Frm::ShowMainButtons() { Common_ShowMainButtons(); }

bool TTel_Frm::event(QEvent* e) {
  // For example, an event posted as QEvent::User + TEL_MSG_CLOSE gives n == TEL_MSG_CLOSE.
  const int n = static_cast<int>(e->type()) - static_cast<int>(QEvent::User);
  switch (n) {
    case TEL_MSG_SEND_FAILED:
      Notice("9085");
      return true;
    case TEL_MSG_PRINT_FAILED:
      Notice("9091");
      return true;
    case TEL_MSG_DUMP_FILE_FAILED:
      Notice("9009");
      return true;
    case TEL_MSG_CLOSE:
      // With no start failure there is no message, but the form still closes.
      Notice(state_.TelStartFailed ? "5801" : nullptr, kCloses);
      return true;
    case TEL_MSG_LINE_LOST:
      Notice("5301", kClosesLineLost);
      return true;
    case TEL_MSG_END_LINE_LOST:
      // The form stays open here; only the main window's buttons come back.
      Notice("5301");
      ShowMainButtons();
      return true;
    default:
      return QWidget::event(e);
  }
}

void TTel_Frm::Notice(const char* message, After after) {
  if (message) {
    // Under the notice no key of the telephone goes out and no press
    // closes the form: the dealer reads it first.
    FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
    MsgDlg_Show(message);
  }
  // Under a question of a handler of this form the close waits for it.
  if (after == kStays) return;
  // The door above has closed by this point, so the close request comes after the notice has been
  // answered.
  FormDoor::CloseForm(this, [this, after] {
    CloseByProgram();
    if (after == kClosesLineLost) ShowMainButtons();
  });
}

// The result is passed back only to the caller; button clicks ignore it.
bool TTel_Frm::ComSend(uint8_t code) { return Tel_ComSend(state_, code); }

bool TTel_Frm::FormKeyDown(QKeyEvent* e) {
  // X11 repeats a held key as release and press pairs: none of them counts,
  // so the latch holds until the real release.
  if (e->isAutoRepeat()) return TelKeyLatch;
  // One code per physical press: a second key pressed while the first is held is taken but not
  // sent.
  if (TelKeyLatch) return true;
  TelKeyLatch = true;
  int code = Tel_KeyCodeFor(e->key(), e->modifiers(), e->nativeScanCode());
  // Not a telephone key: the latch is released at once, and only TEL_KEY_SWALLOWED counts as
  // taken, so other keys reach the focused control.
  if (code < 0) {
    TelKeyLatch = false;
    return code == TEL_KEY_SWALLOWED;
  }
  // The matching button takes the focus, as it would on a click; a code with no button is still
  // sent.
  if (QPushButton* b = ButtonFor(static_cast<uint8_t>(code))) b->setFocus();
  ComSend(static_cast<uint8_t>(code));
  return true;
}

void TTel_Frm::FormKeyUp(QKeyEvent* e) {
  if (!e->isAutoRepeat()) TelKeyLatch = false;
}

bool TTel_Frm::eventFilter(QObject* o, QEvent* e) {
  // A key the form takes stops here and never reaches the child; releases always pass on after the
  // latch is updated.
  if (e->type() == QEvent::KeyPress) return FormKeyDown(static_cast<QKeyEvent*>(e));
  if (e->type() == QEvent::KeyRelease) FormKeyUp(static_cast<QKeyEvent*>(e));
  return QWidget::eventFilter(o, e);
}

void TTel_Frm::keyPressEvent(QKeyEvent* e) {
  // Reached when the form itself has the focus; keys it does not take go to the default handling.
  if (!FormKeyDown(e)) QWidget::keyPressEvent(e);
}

void TTel_Frm::keyReleaseEvent(QKeyEvent* e) {
  FormKeyUp(e);
  QWidget::keyReleaseEvent(e);
}

void TTel_Frm::SwitchOutput(int mode) {
  // The program's printer is made and looked at on the UI thread, before
  // the receive thread prints on it.
  if (mode == 2) {
    // The look answers events while the print server takes its time: the
    // form takes no press meanwhile, and one that closed it stops here.
    FormDoor door(this);
    if (!door) {
      // This emits toggled on the file button, which switches the output back to file through
      // SwitchOutput(1).
      File_RdoBtn->setChecked(true);
      return;
    }
    printerReady_ = Orvo_PrinterReady(Orvo_Printer());
    // If the form began closing, or the user chose file while the printer was being checked, the
    // file button's own toggle has already done the switch.
    if (door.Closing() || !Printer_RdoBtn->isChecked()) return;
  }
  // The mode, the enabled state of the file controls and the dump abort change together under cs_.
  std::lock_guard<std::mutex> g(cs_);
  FileName_Lbl->setEnabled(mode == 1);
  Chg_BitBtn->setEnabled(mode == 1);
  state_.TelOutputMode = mode;
  if (state_.AbortDump())
    for (QLabel* l : Dump_Lbl) l->clear();
}

void TTel_Frm::File_RdoBtnClick() { SwitchOutput(1); }
void TTel_Frm::Printer_RdoBtnClick() { SwitchOutput(2); }

void TTel_Frm::Chg_BitBtnClick() {
  FormDoor door(this);
  if (!door) return;
  std::string folder = proposedFolder_;
  if (folder.empty() || !fsys::DirExists(folder))
    folder = ProgramDir.size() < 2 ? ProgramDir : ProgramDir.substr(0, ProgramDir.size() - 1);
  Tel_FInpDlg->Path = folder;
  Tel_FInpDlg->FileName = rememberedName_.empty() ? "Default" : rememberedName_;
  Tel_FInpDlg->English = false;
  // Nothing changes if the dialog is cancelled or the form started closing while the dialog was
  // open.
  if (!Tel_FInpDlg->Execute(this) || door.Closing()) return;
  proposedFolder_ = Tel_FInpDlg->Path;
  rememberedName_ = Tel_FInpDlg->FileName;
  const std::string before = state_.DumpPath();
  const std::string after = Tel_DumpFileName(Tel_FInpDlg->Path, Tel_FInpDlg->FileName);
  PathLabel_Show(FileName_Lbl, NameToQ(after));
  state_.SetDumpPath(after);
  // The running dump is aborted only when Tel_DumpPathChanged reports a real change, under the
  // same lock as SwitchOutput; the dump labels are kept.
  if (Tel_DumpPathChanged(before, after)) {
    std::lock_guard<std::mutex> g(cs_);
    state_.AbortDump();
  }
}

void TTel_Frm::Ext_BitBtnClick() {
  // A late press under a question of this form: the session stays.
  if (FormDoor::Busy(this)) return;
  if (state_.ethernet && sessionOpen_) {
    // Over Ethernet, a press before the LAN is ready does nothing. Once it is ready, the end
    // request tells the receive loop to stop before the close.
    if (!state_.TelLanReady) return;
    state_.TelEndRequest = true;
  }
  // The remembered file name is forgotten only on this button, so it survives sessions that end
  // any other way.
  rememberedName_.clear();
  CloseByProgram();
}

void TTel_Frm::DispLine_Show(int line, const std::string& text) {
  // Lines are numbered 1 to 7; any other number is ignored.
  if (line >= 1 && line <= 7) Disp_Lbl[line - 1]->setText(ToQ(text));
}

void TTel_Frm::DispLine_Clear(int line) {
  if (line >= 1 && line <= 7) Disp_Lbl[line - 1]->clear();
}

void TTel_Frm::DumpLine_Show(const std::string& text, int panelCount) {
  // A count of 0 to 2 fills that label. Any other count scrolls: with 3, the second and third
  // lines move up and the text goes into the third.
  if (panelCount >= 0 && panelCount < 3) {
    Dump_Lbl[panelCount]->setText(ToQ(text));
    return;
  }
  Dump_Lbl[0]->setText(Dump_Lbl[1]->text());
  Dump_Lbl[1]->setText(Dump_Lbl[2]->text());
  Dump_Lbl[2]->setText(ToQ(text));
}

void Lang_Tel(TTel_Frm* f) {
  const QFont font = Orvo_Font(12);
  f->setFont(font);
  // Every child gets the general font first, so the display labels and the star button below must
  // set theirs afterwards.
  for (QWidget* w : f->findChildren<QWidget*>()) w->setFont(font);
  f->setWindowTitle(U8("簡易プログラム設定（電話機イメージ）"));
  // Used for the ten Sys buttons; the dial reuses the first nine, and 0 is set separately.
  const char* wide[10] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};
  for (int i = 0; i < 10; ++i) f->Sys_BitBtn[i]->setText(U8(wide[i]));
  for (QLabel* l : f->Disp_Lbl) {
    l->clear();
    l->setFont(Orvo_Font(16));
  }
  for (QLabel* l : f->Dump_Lbl) l->clear();
  // The file label stays empty until FormShow sets the default dump file.
  PathLabel_Show(f->FileName_Lbl, QString());
  f->PageUp_BitBtn->setText(QString());
  f->PageDown_BitBtn->setText(QString());
  f->VolDown_BitBtn->setText(QString());
  f->VolUp_BitBtn->setText(QString());
  f->Home_Lbl->setText(U8("(ホーム)"));
  f->Set_BitBtn->setText(U8("設定/転送"));
  f->Page_Lbl->setText(U8("▼　ページ　▲"));
  const char* two[12] = {"０１", "０２", "０３", "０４", "０５", "０６", "０７", "０８", "０９", "１０", "１１", "１２"};
  for (int i = 0; i < 12; ++i) {
    f->FF_BitBtn[i]->setText(QString("FF%1").arg(i + 1));
    f->FF_Lbl[i]->setText(U8("外線") + U8(two[i]));
  }
  f->OutPut_GrpBox->setTitle(U8("出力方法"));
  f->Printer_RdoBtn->setText(U8("プリンタ"));
  f->File_RdoBtn->setText(U8("ファイル"));
  f->Chg_BitBtn->setText(U8("変更(&C)"));
  for (int d = 1; d <= 9; ++d) f->Dial_BitBtn[d]->setText(U8(wide[d - 1]));
  f->Dial_BitBtn[0]->setText(U8("０"));
  f->DialStar_BitBtn->setText(U8("＊"));
  f->DialStar_BitBtn->setFont(Orvo_FontNamed("@ＭＳ 明朝", 12));
  f->DialSharpe_BitBtn->setText(U8("＃"));
  f->ReDisp_Lbl->setText(U8("(再表示)"));
  f->ReDial_BitBtn->setText(U8("再ダイヤル"));
  f->Clear_Lbl->setText(U8("(クリア)"));
  f->Hook_BitBtn->setText(U8("フック"));
  f->Left_Lbl->setText(U8("(←)"));
  f->Short_BitBtn->setText(U8("短縮"));
  f->Right_Lbl->setText(U8("(→)"));
  f->Conf_BitBtn->setText(U8("確認/会議"));
  f->Reg_Lbl->setText(U8("(登録)"));
  f->Rsv_BitBtn->setText(U8("保留"));
  f->Vol_Lbl->setText(U8("▼　　音量　　▲"));
  f->HelpBitBtn->setText(U8("ヘルプ(&H)"));
  f->Ext_BitBtn->setText(U8("戻る(&E)"));
}
