/*
 * Runs a data load on a worker thread and shows its progress in a form that stays on top. FormShow
 * copies the load settings from globals into LoadParams and starts TLoadDoing, passing the form as
 * the engine's view; the view methods reach the widgets only through posted events or queued
 * calls. The counters LoadDoneCount, LoadTotal and LoadErrCount are shared with the load and read
 * by a 50 ms timer. When the engine returns, the thread posts WM_LOAD_FINISHED, and Finished joins
 * it, shows the end message and closes the form, which then returns to the setting page or to the
 * selection form.
 */
#include "transfer/ui/Load_Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cstdio>

#include "link/Comm_Unit.h"
#include "link/UDP_Unit.h"
#include "link/UserTimerUnit.h"
#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/Language_Unit.h"
#include "shell/orvo/ComDlg_Unit.h"
#include "shell/orvo/Main_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "transfer/ui/EFix_Unit.h"
#include "transfer/ui/SelectionHost.h"

TLoad_Frm* Load_Frm = nullptr;
TLoadZNT_Frm* LoadZNT_Frm = nullptr;
// Hook run when a load started from the setting screen closes; left empty, the form only hides.
std::function<void()> Load_ReturnToPage;
// Hook that fills the user and data-type captions; when it is unset or returns false, Disp_Init
// builds the data type from the kind name table.
std::function<bool(QString& user, QString& dataType)> Load_SelectionTexts;

namespace {

// Maps a WM_LOAD_* number to the Qt event type that event() compares against, as an offset from
// QEvent::User.
QEvent::Type UserEvent(int n) { return static_cast<QEvent::Type>(QEvent::User + n); }

// Qt takes ownership of the posted event and delivers it on the receiver's thread, so calls made
// on the worker reach the form through its event().
void PostTo(QObject* o, int n) { QCoreApplication::postEvent(o, new QEvent(UserEvent(n))); }

}  // namespace

TLoadDoing::TLoadDoing(LoadParams p, LoadView& view, QObject* form)
    : engine_(std::move(p), view), form_(form) {}

// Runs on the worker thread; result_ is set before the finish event is posted, so Finished reads
// the final value after wait().
void TLoadDoing::run() {
  result_ = engine_.Execute();
  PostTo(form_, WM_LOAD_FINISHED);
}

TLoad_Frm::TLoad_Frm(int systemType, QWidget* parent) : QWidget(parent), systemType_(systemType) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Luser_Lbl = new QLabel(this);
  Ldata_Lbl = new QLabel(this);
  Lblock_Lbl = new QLabel(this);
  Lerr_Lbl = new QLabel(this);
  User_Lbl = new QLabel(this);
  Data_Lbl = new QLabel(this);
  Block_Lbl = new QLabel(this);
  Err_Lbl = new QLabel(this);
  Comp_PrgBar = new QProgressBar(this);
  Comp_PrgBar->setRange(0, 100);
  Menu_GrpBox = new QGroupBox(this);
  Com_RMem = new TRichEditDx(Menu_GrpBox);
  Com_RMem->setReadOnly(true);
  // The memo shows the latest lines of a load that may run to tens of
  // thousands; an undo history would keep every line added and dropped.
  Com_RMem->setUndoRedoEnabled(false);
  auto* gb = new QVBoxLayout(Menu_GrpBox);
  gb->addWidget(Com_RMem);
  Cancel_BitBtn = new QPushButton(this);
  // Created stopped; it starts only when the load calls StartTimer.
  Timer1 = new QTimer(this);
  Timer1->setInterval(50);

  auto* grid = new QGridLayout;
  grid->addWidget(Luser_Lbl, 0, 0);
  grid->addWidget(User_Lbl, 0, 1);
  grid->addWidget(Ldata_Lbl, 1, 0);
  grid->addWidget(Data_Lbl, 1, 1);
  grid->addWidget(Lblock_Lbl, 2, 0);
  grid->addWidget(Block_Lbl, 2, 1);
  grid->addWidget(Lerr_Lbl, 3, 0);
  grid->addWidget(Err_Lbl, 3, 1);
  grid->setColumnStretch(1, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addWidget(Comp_PrgBar);
  v->addWidget(Menu_GrpBox, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Cancel_BitBtn);
  v->addLayout(row);
  resize(560, 480);

  connect(Cancel_BitBtn, &QPushButton::clicked, this, [this] { Cancel_BitBtnClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Lang_Load(this);
}

// Raises the same stop flags as Cancel and blocks until the worker returns, so the thread is not
// deleted while running.
TLoad_Frm::~TLoad_Frm() {
  if (thread_) {
    LoadCancel = 1;
    if (EthernetMode == 1) Udp_SetParam(UDP_PARAM_ABORT, 1);
    LoadFixResult = 2;
    thread_->wait();
    delete thread_;
  }
}

// True only for the standard system when the last main-form button pressed was Edit; FormShow
// keeps the answer in fromSetting_ for the close.
bool TLoad_Frm::FromSettingScreen() const {
  return systemType_ == 0 && Main_Frm && LastButton == Main_Frm->Edit_BitBtn;
}

void TLoad_Frm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!thread_) FormShow();
}

void TLoad_Frm::Disp_Init() {
  // Captions are rebuilt unless the load comes from the setting screen, in which case they keep
  // what they showed.
  if (!FromSettingScreen() || systemType_ == 1) {
    QString user, data;
    if (!Load_SelectionTexts || !Load_SelectionTexts(user, data)) {
      user.clear();
      std::string d;
      const auto& names = systemType_ == 1 ? DataKindNamesZNT : DataKindNames;
      if (LoadKind >= 0 && LoadKind < static_cast<int>(names.size())) {
        std::string_view n = names[static_cast<size_t>(LoadKind)];
        // The kind name is cut at its first tab, so a table entry "Abc\tx" shows as "Abc"; a
        // LoadKind outside the table leaves it empty.
        d = std::string(n.substr(0, n.find('\t')));
      }
      LoadRole role = Load_Role(systemType_, LoadKind);
      // Part and command loads append the file name, e.g. "Abc[p1.dat]" for LoadFileName "p1.dat".
      if (role == LoadRole::Part || role == LoadRole::Command) d += "[" + LoadFileName + "]";
      data = ToQ(d);
    }
    User_Lbl->setText(user);
    Data_Lbl->setText(data);
  }
  // The counters still hold the previous load's end; this load shows its
  // own once its send begins.
  countersShown_ = false;
  LoadDoneCount = 0;
  LoadTotal = 0;
  LoadErrCount = 0;
  Load_SetMenuCaption("");
  Menu_GrpBox->setTitle(QString());
  Com_RMem->clear();
  Block_Lbl->clear();
  Err_Lbl->clear();
  Comp_PrgBar->setValue(0);
}

void TLoad_Frm::FormShow() {
  // Captured at start, so FormClose returns to the screen the load began from even if LastButton
  // changes meanwhile.
  fromSetting_ = FromSettingScreen();
  closing_ = false;
  lastMessage_.clear();
  Disp_Init();
  // Stop flags are cleared before the thread starts, so a cancel left from the previous load does
  // not end this one at once.
  LoadCancel = 0;
  LoadFixResult = 0;
  const bool udp = EthernetMode == 1;
  if (udp) {
    Udp_SetParam(UDP_PARAM_ABORT, 0);
    // The UDP link gets a fresh timer owned by the form for this load; Finished stops and drops
    // it.
    userTimer_ = std::make_unique<UserTimer>(this);
    userTimer_->Start();
    Udp_SetTimer(userTimer_.get());
  }
  Cancel_BitBtn->setEnabled(true);
  LoadParams p;
  p.systemType = systemType_;
  p.kind = LoadKind;
  // An empty LoadFolder means the program directory.
  p.folder = LoadFolder.empty() ? ProgramDir : LoadFolder;
  p.fileName = LoadFileName;
  p.rangeOn = LoadRangeOn == 1;
  p.rangeFrom = LoadRangeFrom;
  p.rangeTo = LoadRangeTo;
  p.fixErrors = LoadFixErrors == 1;
  p.readControl = !fromSetting_;
  p.ethernet = udp;
  p.linkTimeOutSec = LinkTimeOutSec;
  p.retryCount = LinkRetryCount;
  p.rcvTimeOutMs = RcvTimeOutMs;
  // thread_ stays set until Finished, and showEvent, closeEvent and Cancel test it to tell whether
  // a load is running.
  thread_ = new TLoadDoing(std::move(p), *this, this);
  thread_->start();
}

// Only raises the flags; the posted finish event does the rest. The wait cursor stays until
// Finished pops every override cursor.
void TLoad_Frm::Cancel_BitBtnClick() {
  if (!thread_) return;
  Cancel_BitBtn->setEnabled(false);
  LoadCancel = 1;
  if (EthernetMode == 1) Udp_SetParam(UDP_PARAM_ABORT, 1);
  if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TLoad_Frm::Timer1Timer() {
  Menu_GrpBox->setTitle(ToQ(Load_MenuCaption()));
  // Each counter is read once, so the caption and the bar show the same pair while the thread
  // keeps counting.
  int n = LoadDoneCount, m = LoadTotal;
  Block_Lbl->setText(QString::fromStdString(Load_ProgressText(n, m)));
  Comp_PrgBar->setValue(Load_Percent(n, m));
}

// Called from the load; the cursor flip happens in event() on the GUI thread.
void TLoad_Frm::ToggleCursor() { PostTo(this, WM_LOAD_CURSOR); }

void TLoad_Frm::ShowCounters() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Once set, Finished refreshes the counters a last time.
        countersShown_ = true;
        Menu_GrpBox->setTitle(QString());
        Err_Lbl->setText(QString::number(LoadErrCount.load()));
        Timer1Timer();
      },
      Qt::QueuedConnection);
}

void TLoad_Frm::ShowErrCount() {
  // The count is taken at call time, so each queued update shows the value of its own moment.
  int n = LoadErrCount;
  QMetaObject::invokeMethod(this, [this, n] { Err_Lbl->setText(QString::number(n)); }, Qt::QueuedConnection);
}

void TLoad_Frm::StartTimer() {
  QMetaObject::invokeMethod(this, [this] { Timer1->start(); }, Qt::QueuedConnection);
}

void TLoad_Frm::ShowLine(const std::string& line, bool memoFull) {
  QString text = ToQ(line);
  QMetaObject::invokeMethod(
      this,
      [this, text, memoFull] {
        // With memoFull the oldest line is dropped before appending, so the memo keeps its length.
        if (memoFull) {
          QTextCursor c(Com_RMem->document()->firstBlock());
          c.select(QTextCursor::BlockUnderCursor);
          // Extends the selection over the line break after the first line, so no empty line is
          // left at the top.
          c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
          c.removeSelectedText();
        }
        Com_RMem->appendPlainText(text);
      },
      Qt::QueuedConnection);
}

void TLoad_Frm::AskFix(const std::string& errText, const std::string& line) {
  {
    // Guarded because ShowFix reads these texts on the GUI thread.
    std::lock_guard<std::mutex> g(fixMu_);
    fixErr_ = errText;
    fixLine_ = line;
  }
  PostTo(this, WM_LOAD_FIX);
}

void TLoad_Frm::ShowFix() {
  std::string err, line;
  {
    std::lock_guard<std::mutex> g(fixMu_);
    err = fixErr_;
    line = fixLine_;
  }
  if (!EFix_Dlg) EFix_Dlg = new TEFix_Dlg();
  int r;
  {
    // Cancel and the close box wait for the answer: the load goes on or
    // stops by it alone.
    FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
    r = EFix_Dlg->ShowFix(err, line);
  }
  // The dialog's result and the shown line go back to the load through Load_FixAnswer.
  Load_FixAnswer(r, line);
}

bool TLoad_Frm::event(QEvent* e) {
  if (e->type() == UserEvent(WM_LOAD_FINISHED)) {
    Finished();
    return true;
  }
  if (e->type() == UserEvent(WM_LOAD_FIX)) {
    ShowFix();
    return true;
  }
  if (e->type() == UserEvent(WM_LOAD_CURSOR)) {
    // Each WM_LOAD_CURSOR flips between the wait cursor and none.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    else QApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
  }
  return QWidget::event(e);
}

void TLoad_Frm::Finished() {
  // A second finish event after the thread was released does nothing.
  if (!thread_) return;
  // The event is posted just before run() returns, so this wait ends soon and Result() is read
  // before the thread is deleted.
  thread_->wait();
  int result = thread_->Result();
  delete thread_;
  thread_ = nullptr;
  // Cancel and ToggleCursor may have pushed several override cursors; the loop below pops all of
  // them.
  Timer1->stop();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // The counters as they ended, not as the last tick saw them; a load that
  // stopped before its send leaves them empty.
  if (countersShown_) Timer1Timer();
  if (userTimer_) {
    userTimer_->Stop();
    userTimer_.reset();
  }
  // The message depends on the phase the load reached, its result, a lost line and a cancel.
  lastMessage_ = Load_ResultMessage(LoadPhase, result, LineLost == 1, LoadCancel == 1);
  // Focus is taken back only for a load that ended on its own.
  if (LineLost != 1 && LoadCancel != 1) activateWindow();
  {
    // The form and its close box wait for the end message: the selection
    // form or the setting page comes back once, after it is answered.
    FormDoor door(this, {}, FormDoor::Hidden::kAllowed);
    MsgDlg_Show(lastMessage_);
  }
  // close() runs closeEvent, which with thread_ now null calls FormClose.
  if (isVisible()) close();
}

void TLoad_Frm::closeEvent(QCloseEvent* e) {
  // While the thread runs the close box is the form's Cancel: the form
  // stays and closes itself when the load has ended.
  if (thread_) {
    if (Cancel_BitBtn->isEnabled()) Cancel_BitBtnClick();
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
  // closing_ keeps a second close from handing back to the previous screen twice.
  if (!closing_) {
    closing_ = true;
    FormClose();
  }
}

void TLoad_Frm::FormClose() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  hide();
  if (fromSetting_) {
    // Loads from the setting page delete the named hand-over temp file before returning to the
    // page.
    if (!HandOverTempFile.empty()) std::remove(HandOverTempFile.c_str());
    if (Load_ReturnToPage) Load_ReturnToPage();
  } else {
    // Other loads return to the selection form with all five flags set.
    Selection_Return({true, true, true, true, true});
  }
}

// Sets the form's font and fixed Japanese captions; the constructor calls it.
void Lang_Load(TLoad_Frm* f) {
  f->setFont(Orvo_Font(12));
  f->setWindowTitle(U8("ロード"));
  f->Luser_Lbl->setText(U8("ユーザ名:"));
  f->Ldata_Lbl->setText(U8("データタイプ:"));
  f->Lblock_Lbl->setText(U8("処理行数:"));
  f->Lerr_Lbl->setText(U8("エラー件数："));
  f->Cancel_BitBtn->setText(U8("キャンセル(&C)"));
}
