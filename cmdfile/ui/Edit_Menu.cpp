/*
 * Shows the menu entries read from Menu.csv as a tree in a single top-level window and opens the
 * screen page chosen from it. ListEdit reaches it through the entry that Edit_Menu_Install
 * registers, which sets CmdFilePath, runs MenuLoad and shows the window. A leaf chosen with OK, or
 * double-clicked on its label, is passed to the page opener for its type. The menu is then hidden,
 * the page is placed below the main frame, and the page is recorded in CurrentPage. Mouse presses
 * on the tree are filtered to record which label was hit, and closing the menu hands control back
 * to the list.
 */
#include "cmdfile/ui/Edit_Menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "cmdfile/ScreenTbl_Unit.h"
#include "cmdfile/ui/CmdSect_Show.h"
#include "cmdfile/ui/ListEdit_Entry.h"
#include "cmdfile/ui/PageOpen_Table.h"
#include "platform/FileSys.h"
#include "platform/ui/QtText.h"
#include "shell/Global_Unit.h"
#include "shell/orvo/Main_Unit.h"
#include "shell/ui/Conf_Unit.h"
#include "shell/ui/FormDoor.h"
#include "shell/ui/Placement.h"

// The one menu window. The constructor sets this pointer, and the destructor clears it only if it
// still points at that window. Edit_Menu_Install builds a window only while this is null.
TEdit_Menu* Edit_Menu = nullptr;

namespace {

// The tree's item under the pointer, when the pointer is on its label.
QTreeWidgetItem* LabelAt(QTreeWidget* tree, const QPoint& pos) {
  QTreeWidgetItem* item = tree->itemAt(pos);
  if (!item) return nullptr;
  QRect r = tree->visualItemRect(item);
  // The label's hit width is the text's advance plus 8 pixels of slack. For a 60-pixel label whose
  // rect starts at x = 25, presses at x = 25 through 92 count, and presses further right return
  // null.
  int width = tree->fontMetrics().horizontalAdvance(item->text(0)) + 8;
  return pos.x() >= r.left() && pos.x() < r.left() + width ? item : nullptr;
}

// The hourglass for as long as a screen is being opened.
struct Hourglass {
  // Override cursors stack, so the destructor restores exactly this one on every return from
  // OK_BitBtnClick that follows its construction.
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TEdit_Menu::TEdit_Menu(QWidget* parent) : QWidget(parent) {
  Edit_Menu = this;
  setObjectName("Edit_Menu");
  setWindowTitle(QStringLiteral("コマンドファイル一覧編集（メニュー選択）"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  resize(420, 520);
  // The screens' face (the stored layouts' default), not the toolkit's.
  setFont(Orvo_FontNamed("MS Sans Serif", 12));

  TrvMenu = new QTreeWidget(this);
  TrvMenu->setObjectName("TrvMenu");
  TrvMenu->setHeaderHidden(true);
  TrvMenu->setColumnCount(1);
  TrvMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TrvMenu->setIndentation(25);
  TrvMenu->setSelectionMode(QAbstractItemView::SingleSelection);
  // The selection stays visible when the focus is on the buttons.
  QPalette pal = TrvMenu->palette();
  // Copying the active highlight colours into the inactive group keeps the chosen entry visibly
  // marked while OK or back has the focus.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  TrvMenu->setPalette(pal);
  // Presses reach eventFilter before the tree handles them. ClickedNodeText is therefore already
  // set when a double click arrives.
  TrvMenu->viewport()->installEventFilter(this);

  OK_BitBtn = new QPushButton(QStringLiteral("ＯＫ(&O)"), this);
  OK_BitBtn->setObjectName("OK_BitBtn");
  btbExit = new QPushButton(QStringLiteral("戻る(&E)"), this);
  btbExit->setObjectName("btbExit");
  // With auto-default, Enter presses whichever of the two buttons has the focus.
  OK_BitBtn->setAutoDefault(true);
  btbExit->setAutoDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OK_BitBtn);
  buttons->addWidget(btbExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TrvMenu);
  layout->addLayout(buttons);
  setTabOrder(TrvMenu, OK_BitBtn);
  setTabOrder(OK_BitBtn, btbExit);

  connect(OK_BitBtn, &QPushButton::clicked, this, [this] { OK_BitBtnClick(false); });
  connect(btbExit, &QPushButton::clicked, this, [this] { btbExitClick(); });
  connect(TrvMenu, &QTreeWidget::currentItemChanged, this, [this] { TrvMenuChange(); });
  // Passing true lets OK_BitBtnClick ignore double clicks on branches or beside a label.
  connect(TrvMenu, &QTreeWidget::itemDoubleClicked, this, [this] { OK_BitBtnClick(true); });
  // OK stays disabled until a leaf becomes current in TrvMenuChange.
  OK_BitBtn->setEnabled(false);
}

TEdit_Menu::~TEdit_Menu() {
  if (Edit_Menu == this) Edit_Menu = nullptr;
}

// Empties the tree, nodes_ and items_ first, so a failed load leaves an empty tree with OK
// disabled. It returns false when the file is absent or its table fails to load. Otherwise it
// fills the tree and returns the shown build result.
bool TEdit_Menu::MenuLoad() {
  OK_BitBtn->setEnabled(false);
  TrvMenu->clear();
  nodes_.clear();
  items_.clear();
  const std::string path = fsys::ResolvePath(ScreenFilesDir + "Menu.csv");
  // The screen table's failure is its own message; the tree needs the file.
  CmdSect_ShowResult(ScreenTbl_Load(path));
  if (!fsys::FileExists(path)) return false;
  if (!CmdSect_ShowResult(MenuTable_Load(path))) return false;

  std::vector<MenuNode> nodes;
  // The loop looks up items_[n.parent] while items are still being added, so every parent must
  // come before its children in the built order.
  int msg = MenuTree_Build(MenuTable, MenuCount, nodes);
  for (const MenuNode& n : nodes) {
    QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(TrvMenu)
                                         : new QTreeWidgetItem(items_[static_cast<size_t>(n.parent)]);
    // Row 0 of MenuTable holds the labels, indexed by the node's index. Row 2 holds the page type
    // and row 3 the screen key.
    item->setText(0, ToQ(MenuTable[0][static_cast<size_t>(n.index)]));
    // The stored number is the item's position in items_. Because nodes is moved into nodes_
    // unchanged, the same number also indexes nodes_.
    item->setData(0, Qt::UserRole, static_cast<int>(items_.size()));
    items_.push_back(item);
  }
  nodes_ = std::move(nodes);
  return CmdSect_ShowResult(msg);
}

QTreeWidgetItem* TEdit_Menu::ItemOf(int node) const {
  return node >= 0 && node < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(node)] : nullptr;
}

void TEdit_Menu::OK_BitBtnClick(bool byDoubleClick) {
  QTreeWidgetItem* item = TrvMenu->currentItem();
  // A current item need not be selected, for example after a click on empty space, so both must
  // hold.
  if (!item || !item->isSelected()) return;
  int node = item->data(0, Qt::UserRole).toInt();
  // Guards against a stale number if the tree and nodes_ ever disagree.
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return;
  const MenuNode& n = nodes_[static_cast<size_t>(node)];
  // A double click on a branch only opens or closes it; one beside the
  // selected item's label opens nothing.
  if (byDoubleClick &&
      (item->childCount() > 0 || MenuTable[0][static_cast<size_t>(n.index)] != ClickedNodeText))
    return;

  // Opening a screen reads its files and may tell why it cannot; a second
  // press meanwhile would open another over it.
  FormDoor door(this);
  // When the door is not granted the click does nothing, and MenuPath and MenuIndex keep their
  // values.
  if (!door) return;
  const std::string cmdPath = fsys::ResolvePath(CmdFilePath);
  // MenuPath and MenuIndex are set before the type is checked, so they change even when the page
  // then fails to open.
  MenuPath = MenuTree_Path(MenuTable, nodes_, node);
  MenuIndex = n.index;
  Hourglass busy;
  const size_t i = static_cast<size_t>(n.index);
  int type = MenuTree_PageType(MenuTable[2][i]);
  // An unknown type text shows message 9312 and the menu stays up.
  if (type < 0) {
    CmdSect_ShowResult(9312);
    return;
  }
  PageOpener opener = PageOpen_Get(type);
  if (!opener.init || !opener.widgets) {
    CmdSect_ShowResult(9312);  // no screen of that type in this program
    return;
  }
  // When init fails, nothing is hidden and the menu stays as it was.
  if (!opener.init(cmdPath, MenuTable[3][i], type)) return;
  PageWidgets page = opener.widgets();
  if (!page.form) return;
  // The menu hides only after the page's form exists.
  hide();
  if (Main_Frm) PlaceFrameAt(page.form, FrameTopLeft(Main_Frm) + QPoint(0, 20));
  // The page's load button follows the main frame's Disc_BitBtn. It is disabled when there is no
  // main frame.
  if (page.loadButton) page.loadButton->setEnabled(Main_Frm && Main_Frm->Disc_BitBtn->isEnabled());
  if (page.errButton) page.errButton->setEnabled(false);
  // Pages clear CurrentPage when they close or are destroyed.
  CurrentPage = page.form;
  page.form->show();
}

void TEdit_Menu::TrvMenuChange() {
  QTreeWidgetItem* item = TrvMenu->currentItem();
  // Branches and a null current item disable OK, so only leaves can be opened.
  OK_BitBtn->setEnabled(item && item->childCount() == 0);
}

void TEdit_Menu::TrvMenuMouseDown(Qt::MouseButton button, const QPoint& pos) {
  // Right presses leave the recorded label unchanged.
  if (button == Qt::RightButton) return;
  QTreeWidgetItem* item = LabelAt(TrvMenu, pos);
  if (!item) {
    ClickedNodeText.clear();
    return;
  }
  int node = item->data(0, Qt::UserRole).toInt();
  // The label text is stored rather than the item, and the double-click check compares by text. An
  // out-of-range number stores an empty string.
  ClickedNodeText = node >= 0 && node < static_cast<int>(nodes_.size())
                        ? MenuTable[0][static_cast<size_t>(nodes_[static_cast<size_t>(node)].index)]
                        : std::string();
}

void TEdit_Menu::FormShow() {
  // Each show places the menu 20 pixels below the main frame's top-left corner.
  if (Main_Frm) PlaceFrameAt(this, FrameTopLeft(Main_Frm) + QPoint(0, 20));
  TrvMenu->setFocus();
}

void TEdit_Menu::FormClose() {
  hide();
  // The list empties the command-file text, rescans, refills and shows.
  ListEdit_Return();
}

void TEdit_Menu::btbExitClick() { close(); }

void TEdit_Menu::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Show events from the window system, such as a restore, leave the position and focus alone.
  if (!e->spontaneous()) FormShow();
}

void TEdit_Menu::closeEvent(QCloseEvent* e) {
  // A refused close returns early, so FormClose does not run and the list is not restored.
  if (FormDoor::RefuseClose(this, e)) return;
  e->accept();
  FormClose();
}

bool TEdit_Menu::eventFilter(QObject* o, QEvent* e) {
  if (o == TrvMenu->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    TrvMenuMouseDown(me->button(), me->position().toPoint());
  }
  // The press is only observed, never consumed, so the tree still selects and expands as usual.
  return QWidget::eventFilter(o, e);
}

void Edit_Menu_Install() {
  // The window has no parent and nothing here deletes it, so it lasts for the rest of the run.
  if (!Edit_Menu) new TEdit_Menu();
  ListEdit_SetEntry([](QWidget*, const std::string& cmdFilePath) {
    TEdit_Menu* f = Edit_Menu;
    // Returning false, with no window or a failed load, leaves the menu unshown.
    if (!f) return false;
    f->CmdFilePath = cmdFilePath;
    if (!f->MenuLoad()) return false;
    f->show();
    f->raise();
    f->activateWindow();
    return true;
  });
}
