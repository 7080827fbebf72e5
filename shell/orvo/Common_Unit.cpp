/*
 * Sets the main window's buttons to the line's state and hides or restores its button group around
 * a subform, all through the global Main_Frm. Each function does nothing while Main_Frm is null.
 * Common_ReturnToMain focuses LastButton, the button that Main_Unit's Press recorded.
 */
#include "shell/orvo/Common_Unit.h"

#include "platform/ui/QtText.h"
#include "shell/orvo/Main_Unit.h"

namespace {
// While connected, disconnect, telephone, save and load are enabled, and connect, environment and
// end are disabled. Edit, speed dial, kanji phone book, dump and printer are enabled in both
// states.
void SetStates(bool connected) {
  TMain_Frm* m = Main_Frm;
  if (!m) return;
  m->Conn_BitBtn->setEnabled(!connected);
  m->Disc_BitBtn->setEnabled(connected);
  m->Tel_BitBtn->setEnabled(connected);
  m->Save_BitBtn->setEnabled(connected);
  m->Load_BitBtn->setEnabled(connected);
  m->Edit_BitBtn->setEnabled(true);
  m->Spd_BitBtn->setEnabled(true);
  m->Dump_BitBtn->setEnabled(true);
  m->Env_BitBtn->setEnabled(!connected);
  m->Prn_BitBtn->setEnabled(true);
  m->End_BitBtn->setEnabled(!connected);
  m->KTel_BitBtn->setEnabled(true);
}
}  // namespace

void Common_SetConnected() { SetStates(true); }

void Common_SetDisconnected() {
  SetStates(false);
  if (Main_Frm) Main_Frm->Main_StsBar->showMessage(ToQ(DisconnectedText));
}

void Common_LeaveMain() {
  if (!Main_Frm) return;
  // Hidden alone, the group's focused button would still take Space once
  // the dealer brings the main window forward.
  Main_Frm->SB_GB->hide();
  Main_Frm->SB_GB->setEnabled(false);
}

void Common_ShowMainButtons() {
  if (!Main_Frm) return;
  Main_Frm->SB_GB->setEnabled(true);
  Main_Frm->SB_GB->setVisible(true);
}

void Common_ReturnToMain() {
  if (!Main_Frm) return;
  Common_ShowMainButtons();
  if (LastButton && LastButton->isEnabled()) LastButton->setFocus();
}
