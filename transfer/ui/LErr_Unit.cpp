/*
 * Lists the files of a data folder and shows the lines of the chosen one, in a mode fixed at each
 * showing from DumpMode. Mode 1 lists dump files and allows deletion; any other value lists error
 * lists and shows their record count. Clicking a row reads the file through the lerr functions
 * into lines_, which Data_Mem shows; printing lays those lines out with lerr::Pager before any
 * output. shown_ holds the displayed row, busy_ blocks input while reading or printing, and quiet_
 * hides list rebuilds from the selection handler.
 */
#include "transfer/ui/LErr_Unit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include "link/ui/PathPick.h"
#include "platform/FileSys.h"
#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/Language_Unit.h"
#include "shell/orvo/ComDlg_Unit.h"
#include "shell/orvo/Common_Unit.h"
#include "shell/orvo/Main_Unit.h"
#include "shell/ui/CommonFont_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "shell/ui/PathLabel.h"
#include "shell/ui/Printer.h"
#include "transfer/ui/SelectionHost.h"

// Set by the constructor and cleared by the destructor only while it still names this form.
TLErr_Frm* LErr_Frm = nullptr;

// A single host, created on first use; FormClose calls its showCurrentPage.
LErrHost& LErr_Host() {
  static LErrHost h;
  return h;
}

namespace {

// The dump text is taller. In error mode the count line goes below the text at 212 + 161 + 6 =
// 379.
constexpr int kDumpTextHeight = 185;
constexpr int kErrTextHeight = 161;
constexpr int kTextTop = 212;
// Width in pixels that dump names are fitted to before listing.
constexpr int kNameWidth = 400;

QString FromFs(const std::string& path) { return NameToQ(path); }

// Message numbers are shown by their decimal text, for example 9514 as "9514".
void Msg(int number) { MsgDlg_Show(std::to_string(number)); }

}  // namespace

TLErr_Frm::TLErr_Frm(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(640, 472);

  // Created in the order of the Tab key.
  DataSet_GrpBox = new QGroupBox(this);
  DataSet_GrpBox->setGeometry(8, 4, 624, 76);
  DataSet_Lbl = new QLabel(DataSet_GrpBox);
  DataSet_Lbl->setGeometry(10, 20, 510, 20);
  DataSet_BitBtn = new QPushButton(DataSet_GrpBox);
  DataSet_BitBtn->setGeometry(530, 16, 84, 26);
  UsrName1_Lbl = new QLabel(DataSet_GrpBox);
  UsrName1_Lbl->setGeometry(10, 48, 80, 20);
  UsrName2_Lbl = new QLabel(DataSet_GrpBox);
  UsrName2_Lbl->setGeometry(90, 48, 420, 20);

  FileName_GrpBox = new QGroupBox(this);
  FileName_GrpBox->setGeometry(8, 84, 624, 122);
  FileName_OTabLstBox = new TTabListBox(FileName_GrpBox);
  FileName_OTabLstBox->setGeometry(8, 20, 608, 94);
  FileName_OTabLstBox->setSelectionMode(QAbstractItemView::SingleSelection);

  Data_Mem = new TRichEditDx(this);
  Data_Mem->setGeometry(8, kTextTop, 624, kDumpTextHeight);
  Data_Mem->setReadOnly(true);
  Data_Mem->setLineWrapMode(QPlainTextEdit::NoWrap);
  Data_Mem->setTabChangesFocus(true);

  Err_Lbl = new QLabel(this);
  Err_Lbl->move(8, kTextTop + kErrTextHeight + 6);
  ErrNum_Lbl = new QLabel(this);

  HelpBitBtn = new THelpBitBtn(this);
  HelpBitBtn->setGeometry(8, 432, 110, 30);
  Prn_BitBtn = new QPushButton(this);
  Prn_BitBtn->setGeometry(278, 432, 110, 30);
  Del_BitBtn = new QPushButton(this);
  Del_BitBtn->setGeometry(400, 432, 110, 30);
  Ext_BitBtn = new QPushButton(this);
  Ext_BitBtn->setGeometry(522, 432, 110, 30);

  connect(DataSet_BitBtn, &QPushButton::clicked, this, &TLErr_Frm::DataSet_BitBtnClick);
  connect(Prn_BitBtn, &QPushButton::clicked, this, &TLErr_Frm::Prn_BitBtnClick);
  connect(Del_BitBtn, &QPushButton::clicked, this, &TLErr_Frm::Del_BitBtnClick);
  connect(Ext_BitBtn, &QPushButton::clicked, this, &TLErr_Frm::Ext_BitBtnClick);
  // A chosen entry, not the current one: the list takes a current row when
  // Tab brings the focus to it, which must not open a file.
  connect(FileName_OTabLstBox, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) FileName_OTabLstBoxClick();
  });

  LErr_Frm = this;
  Lang_LErr(this);
  // ProgramDir is the folder until an LErr_Init call sets another.
  folder_ = ProgramDir;
}

TLErr_Frm::~TLErr_Frm() {
  if (LErr_Frm == this) LErr_Frm = nullptr;
}

// ---- Preparing and showing ----

bool TLErr_Frm::LErr_Init() {
  // Takes the folder from lerr::EnvFolder. The overload below accepts only a non-empty, existing
  // folder (with a slash added) and otherwise falls back to ProgramDir; both return true.
  folder_ = lerr::EnvFolder();
  userName_ = lerr::UserName(folder_);
  return true;
}

bool TLErr_Frm::LErr_Init(const std::string& folder) {
  folder_ = !folder.empty() && fsys::DirExists(folder) ? fsys::WithSlash(folder) : ProgramDir;
  userName_ = lerr::UserName(folder_);
  return true;
}

void TLErr_Frm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Window-system shows, such as a restore from minimized, do not rebuild the form, so the list
  // and text survive.
  if (!e->spontaneous()) FormShow();
}

void TLErr_Frm::FormShow() {
  // Any DumpMode other than 1 means error-list mode. Dump rows get three tab stops, error rows
  // two.
  mode_ = DumpMode == 1 ? 1 : 0;
  shown_ = -1;
  setWindowTitle(ToQ(LErrCaption[mode_]));
  FileName_GrpBox->setTitle(ToQ(LErrListHeading[mode_]));
  PathLabel_Show(DataSet_Lbl, FromFs(lerr::FolderCaption(folder_)));
  UsrName2_Lbl->setText(ToQ(userName_));
  Del_BitBtn->setVisible(mode_ == 1);
  HideCount();
  if (mode_ == 1) {
    Data_Mem->setFixedHeight(kDumpTextHeight);
    FileName_OTabLstBox->SetTabStops({290, 340, 500});
    DumpFileDisp();
  } else {
    Data_Mem->setFixedHeight(kErrTextHeight);
    FileName_OTabLstBox->SetTabStops({290, 340});
    ErrFileDisp();
  }
  // Each showing starts with no text, so printing and deletion stay off until a file is shown.
  ClearText();
  Prn_BitBtn->setVisible(true);
  Prn_BitBtn->setEnabled(false);
  Del_BitBtn->setEnabled(false);
  HelpBitBtn->setVisible(HelpBitBtn->AttachHelp(ProgramDir, mode_ == 1 ? "Dump.Hlp" : "LoadError.Hlp"));
  DataSet_BitBtn->setFocus();
}

// ---- The list ----

void TLErr_Frm::FillList() {
  quiet_ = true;
  FileName_OTabLstBox->clear();
  for (const lerr::Row& r : rows_) FileName_OTabLstBox->addItem(ToQ(r.text));
  // No row is current after a rebuild, and shown_ is reset because the old row index no longer
  // applies.
  FileName_OTabLstBox->setCurrentRow(-1);
  quiet_ = false;
  shown_ = -1;
}

void TLErr_Frm::DumpFileDisp() {
  const QFont font = FileName_OTabLstBox->font();
  // A folder that cannot be read lists nothing; the list keeps no rows.
  lerr::DumpRows(folder_, [this, &font](std::string_view stem) {
    return Common_FitText(this, font, stem, kNameWidth);
  }, rows_);
  FillList();
}

void TLErr_Frm::ErrFileDisp() {
  rows_ = lerr::ErrRows(folder_);
  FillList();
}

// rows_ and the list are kept aligned; takeItem hands the item back, so it is deleted here.
void TLErr_Frm::RemoveRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  quiet_ = true;
  rows_.erase(rows_.begin() + row);
  delete FileName_OTabLstBox->takeItem(row);
  FileName_OTabLstBox->setCurrentRow(-1);
  quiet_ = false;
  shown_ = -1;
}

void TLErr_Frm::SetBusy(bool busy) {
  // busy_ is kept as well as the disabled controls, because the handlers also check it while
  // events are processed during a read or print.
  busy_ = busy;
  for (QWidget* w : std::initializer_list<QWidget*>{FileName_OTabLstBox, DataSet_BitBtn, HelpBitBtn, Prn_BitBtn,
                                                     Del_BitBtn, Ext_BitBtn})
    w->setEnabled(!busy);
}

// Lines are joined with newlines and no trailing newline; the view goes back to the top-left
// corner.
void TLErr_Frm::ShowLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  QString text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += ToQ(lines_[i]);
  }
  Data_Mem->setPlainText(text);
  Data_Mem->SetTopLine(0);
  Data_Mem->horizontalScrollBar()->setValue(0);
}

void TLErr_Frm::ClearText() {
  lines_.clear();
  Data_Mem->clear();
}

// True for no lines or only empty lines; printing is refused then.
bool TLErr_Frm::TextEmpty() const {
  for (const std::string& l : lines_)
    if (!l.empty()) return false;
  return true;
}

// The number is placed 5 px right of its caption, once both are sized to their text.
void TLErr_Frm::ShowCount(int records) {
  Err_Lbl->adjustSize();
  ErrNum_Lbl->setText(QString::number(records));
  ErrNum_Lbl->adjustSize();
  ErrNum_Lbl->move(Err_Lbl->x() + Err_Lbl->width() + 5, Err_Lbl->y());
  Err_Lbl->show();
  ErrNum_Lbl->show();
}

void TLErr_Frm::HideCount() {
  Err_Lbl->hide();
  ErrNum_Lbl->hide();
}

void TLErr_Frm::FileName_OTabLstBoxClick() {
  if (busy_) return;
  const QList<QListWidgetItem*> chosen = FileName_OTabLstBox->selectedItems();
  const int row = chosen.isEmpty() ? -1 : FileName_OTabLstBox->row(chosen.front());
  // Nothing happens while busy, with no row chosen, or when the chosen row is already shown.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || row == shown_) return;
  // A copy, so the file name stays valid even if rows_ changes while events are processed during
  // the read.
  const lerr::Row entry = rows_[static_cast<size_t>(row)];
  FormDoor door(this);
  if (!door) return;
  SetBusy(true);
  std::vector<std::string> lines;
  bool shown = false;
  if (mode_ == 1) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Events are processed during the dump read, so the window keeps painting. On failure, the
    // message is shown and the folder is listed again.
    int r = lerr::ReadDump(fsys::WithSlash(folder_) + entry.fileName, lines,
                           [] { QApplication::processEvents(); });
    QApplication::restoreOverrideCursor();
    SetBusy(false);
    if (r == 0) {
      ShowLines(std::move(lines));
      shown = true;
    } else {
      Msg(r);
      ClearText();
      DumpFileDisp();
    }
    Del_BitBtn->setEnabled(shown);
  } else {
    int r = lerr::ReadErrList(folder_, entry.fileName, lines);
    SetBusy(false);
    if (r == 0) {
      ShowCount(lerr::RecordCount(lines));
      ShowLines(std::move(lines));
      shown = true;
    } else {
      Msg(lerr::kMsgErrList);
      ClearText();
      HideCount();
      // Result 1 removes only that row from the list; any other failure relists the folder.
      if (r == 1) RemoveRow(row);
      else ErrFileDisp();
    }
    Del_BitBtn->setEnabled(false);
  }
  // shown_ is set only after a success, so picking the same row again retries after a failure.
  shown_ = shown ? row : -1;
  Prn_BitBtn->setEnabled(shown);
}

// ---- Delete ----

void TLErr_Frm::Del_BitBtnClick() {
  // Deletes only in dump mode and only the shown row, after the confirmation. Afterwards no text
  // shows and both print and delete are off.
  if (busy_ || mode_ != 1 || shown_ < 0 || shown_ >= static_cast<int>(rows_.size())) return;
  FormDoor door(this);
  if (!door) return;
  if (MsgDlg_Show(std::to_string(lerr::kMsgAskDelete)) != 1) return;
  const int row = shown_;
  int r = lerr::DeleteDump(folder_, rows_[static_cast<size_t>(row)].fileName);
  ClearText();
  if (r == 0) {
    RemoveRow(row);
  } else {
    Msg(r);
    DumpFileDisp();
  }
  Del_BitBtn->setVisible(true);
  Del_BitBtn->setEnabled(false);
  Prn_BitBtn->setEnabled(false);
}

// ---- Folder ----

void TLErr_Frm::DataSet_BitBtnClick() {
  if (busy_) return;
  FormDoor door(this);
  if (!door) return;
  PathPickRequest r;
  r.dirSelect = true;
  // The picker starts in the current folder when it exists, otherwise in ProgramDir.
  const std::string start = fsys::DirExists(folder_) ? folder_ : ProgramDir;
  r.path = FromFs(lerr::FolderCaption(start));
  r.pathOnDisk = lerr::FolderCaption(start);
  if (PickPath(this, r) != 1) return;
  const std::string chosen = r.pathOnDisk;
  // Every folder is absolute; anything else is no choice.
  if (chosen.empty() || chosen[0] != '/' || !fsys::DirExists(chosen)) return;
  folder_ = fsys::WithSlash(chosen);
  userName_ = lerr::UserName(folder_);
  PathLabel_Show(DataSet_Lbl, FromFs(lerr::FolderCaption(folder_)));
  UsrName2_Lbl->setText(ToQ(userName_));
  Prn_BitBtn->setEnabled(false);
  Del_BitBtn->setEnabled(false);
  ClearText();
  if (mode_ == 1) {
    DumpFileDisp();
  } else {
    ErrFileDisp();
    HideCount();
  }
  shown_ = -1;
}

// ---- Print ----

void TLErr_Frm::Prn_BitBtnClick() {
  // Nothing is printed while busy or when there is no text. The progress box is created here when
  // needed, and a second press while it is showing is ignored.
  if (busy_ || TextEmpty()) return;
  // The box is the only way to cancel, so it is made when the program has
  // not made it yet.
  if (!Conf_Dlg) Conf_Dlg = new TConf_Dlg();
  if (Conf_Dlg->isVisible()) return;
  // Not on a form that closed before its press clicked: its lines are gone.
  FormDoor door(this);
  if (!door) return;
  Conf_Dlg->BeginProgress(ToQ(PrintProgressCaption), ToQ(PrintProgressText));
  CancelRequested = 0;
  // Both this form and the main window stay disabled for the whole print, so only the progress box
  // takes input.
  if (Main_Frm) Main_Frm->setEnabled(false);
  setEnabled(false);
  busy_ = true;
  bool ok = PrintLines();
  Conf_Dlg->EndProgress();
  busy_ = false;
  if (Main_Frm) Main_Frm->setEnabled(true);
  setEnabled(true);
  if (!ok) Msg(lerr::kMsgPrintFailed);
  activateWindow();
  Prn_BitBtn->setFocus();
}

bool TLErr_Frm::PrintLines() {
  QPrinter* printer = Orvo_Printer();
  if (!Orvo_PrinterReady(printer)) return false;
  printer->setDocName(QString::fromLatin1(lerr::kJobName));
  const QFont font = LErr_PrintFont();
  // The line height is measured at the printer's resolution, not the screen's.
  const int fontH = QFontMetrics(font, printer).height();
  lerr::Pager pager(LErr_PrintLayout(printer));
  const std::string_view title = LErrPrintTitle[static_cast<size_t>(mode_)];

  // The listing is laid out line by line first, with Cancel checked before
  // each line, and only then handed to the printer: the print system cannot
  // take back a job once begun, so a cancelled listing never becomes one.
  struct Placed {
    bool newPage;
    int page, y;
    std::string text;
  };
  std::vector<Placed> placed;
  placed.reserve(lines_.size());
  // A copy: a window message let through below may not change the lines
  // being printed.
  const std::vector<std::string> lines = lines_;
  for (const std::string& line : lines) {
    QApplication::processEvents();
    if (CancelRequested) return true;  // the user's abort is no failure
    // NeedsNewPage is read before Next advances the pager, so it flags the first line of each new
    // page.
    const bool newPage = pager.NeedsNewPage();
    const int y = pager.Next();
    placed.push_back({newPage, pager.Page(), y, lerr::PrintedLine(line)});
  }

  QPainter p;
  if (!p.begin(printer)) return false;
  p.setFont(font);
  p.setPen(Qt::black);
  const int width = p.device()->width();
  auto text = [&](int y, const std::string& s) {
    p.drawText(QRect(0, y, width, fontH), Qt::AlignLeft | Qt::AlignTop, ToQ(s));
  };
  // The first page's heading is always drawn; each later page gets its heading with its own
  // number.
  text(pager.HeadY(), lerr::PageHead(title, 1));
  for (const Placed& l : placed) {
    if (l.newPage) {
      // If the printer cannot start a page, the job is ended and the print reported as failed.
      if (!printer->newPage()) {
        p.end();
        return false;
      }
      text(pager.HeadY(), lerr::PageHead(title, l.page));
    }
    text(l.y, l.text);
  }
  return p.end();
}

QFont LErr_PrintFont() {
  // An 8-point form of the program font, shared by the layout and the drawing so their line
  // heights agree.
  QFont font = Orvo_Font(12);
  font.setPointSize(8);
  return font;
}

lerr::PageLayout LErr_PrintLayout(QPaintDevice* printer) {
  // The layout is computed from the printer's page height and the print font's line height.
  return lerr::Layout(printer->height(), QFontMetrics(LErr_PrintFont(), printer).height());
}

// ---- Close ----

void TLErr_Frm::Ext_BitBtnClick() {
  // A press while FormDoor reports the form busy is ignored.
  if (FormDoor::Busy(this)) return;
  close();
}

void TLErr_Frm::closeEvent(QCloseEvent* e) {
  // Not while a file is read or printed: the loops run on inside.
  if (FormDoor::RefuseClose(this, e)) return;
  // A close is also refused while busy_ is set.
  if (busy_) {
    e->ignore();
    return;
  }
  e->accept();
  FormClose();
}

void TLErr_Frm::FormClose() {
  // Dump mode returns to the main window. In error mode the form hides and, when the last
  // main-window button pressed was Edit and the host has showCurrentPage, that is called;
  // otherwise control returns to the selection.
  if (mode_ == 1) {
    Common_ReturnToMain();
    return;
  }
  hide();
  if (Main_Frm && LastButton == Main_Frm->Edit_BitBtn && LErr_Host().showCurrentPage) {
    LErr_Host().showCurrentPage();
    return;
  }
  Selection_Return({});
}

void TLErr_Frm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Unlike the selection form, a hidden button is not clicked here.
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled() && b->isVisible()) {
      b->click();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

// ---- Captions ----

void Lang_LErr(TLErr_Frm* f) {
  // The folder label and user name start empty until FormShow fills them; the title follows
  // DumpMode at this point.
  f->setFont(Orvo_Font(12));
  f->DataSet_GrpBox->setTitle(U8("データ格納領域"));
  PathLabel_Show(f->DataSet_Lbl, QString());
  f->UsrName2_Lbl->clear();
  f->DataSet_BitBtn->setText(U8("変更(&C)"));
  f->UsrName1_Lbl->setText(U8("ユーザ名："));
  f->Err_Lbl->setText(U8("エラー件数："));
  f->HelpBitBtn->setText(U8("ヘルプ(&H)"));
  f->Del_BitBtn->setText(U8("削除(&D)"));
  f->Prn_BitBtn->setText(U8("印刷(&P)"));
  f->Ext_BitBtn->setText(U8("戻る(&E)"));
  f->setWindowTitle(ToQ(LErrCaption[DumpMode == 1 ? 1 : 0]));
}
