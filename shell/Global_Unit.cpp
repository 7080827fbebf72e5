/*
 * Holds the settings and state that the shell's units share as globals. It fills the data-file
 * tables for a system type and reads that type from Orvo.Inf in ProgramDir, so ProgramDir must be
 * set first.
 */
#include "shell/Global_Unit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/FileSys.h"
#include "shell/TextLines.h"

std::string ProgramDir;
int SystemType = 0;
std::string ControlFileName;
int OperationKind = 0;
int SpeedDialMode = 0;
int SelectionReturn = 0;
int ComListReturn = 0;
int DumpMode = 0;
std::array<std::string, 16> PartFileName;
std::string PrintProgressCaption;
std::string PrintProgressText;
std::atomic<int> CancelRequested{0};
std::string ScreenFilesDir;
std::atomic<int> EthernetMode{0};
std::atomic<int> LinkTimeOutSec{0};
std::atomic<int> LinkRetryCount{0};
uint16_t UdpOwnPort = 0;
uint16_t UdpRemotePort = 0;
std::atomic<int> LineLost{0};

int LoadKind = 0;
std::string LoadFileName;
std::string LoadFolder;
int LoadRangeOn = 0;
std::string LoadRangeFrom;
std::string LoadRangeTo;
int LoadFixErrors = 0;
std::string HandOverTempFile;
std::string SaveFolder;
std::string SaveUserName;
std::string SaveComment;
std::vector<SaveChoice> SaveChoices;
bool SavePartRow = false;
std::string SelectedCmdName;
std::array<std::string, 9> DataFileName;
std::array<char, 8> DataKindCode{};

// Slot k of DataFileName goes with slot k of DataKindCode: SdExtensions.DAT takes '3' and
// SdWireless.DAT takes '4' under either type. An empty name or a '\0' code marks an unused slot,
// and the ninth name has no code slot.
void Global_FillDataKinds(int systemType) {
  DataFileName.fill(std::string());
  DataKindCode.fill('\0');
  if (systemType == 1) {
    DataFileName = {"SdSystem.DAT", "SdPersonal.DAT", "SdIdCard.DAT", "SdExtensions.DAT",
                    "SdWireless.DAT", "PrgSetAll.DAT", "", "", "SdKanjitell.DAT"};
    DataKindCode = {'1', '2', '5', '3', '4', '0', '\0', '\0'};
  } else {
    DataFileName = {"SdSystem.DAT", "SdPersonal.DAT", "SdExtensions.DAT", "PrgSetAll.DAT",
                    "", "", "SdWireless.DAT", "SdKanjitell.DAT", ""};
    DataKindCode = {'1', '2', '3', '0', '\0', '\0', '4', '\0'};
  }
}

// Returns the number on the first line, or -1 when that line is not a plain integer: " 2 " gives 2
// and "+1" gives 1, while "2a" and an empty line give -1. A negative number is returned as it is.
int Common_ParseSystemType(const std::string& content) {
  std::string line(TextLines_First(content));
  // A whole-line integer, as the conversion with a default takes it: an
  // optional sign and digits, blanks around allowed, nothing else.
  size_t b = line.find_first_not_of(" \t");
  size_t e = line.find_last_not_of(" \t");
  if (b == std::string::npos) return -1;
  std::string t = line.substr(b, e - b + 1);
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i >= t.size()) return -1;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return -1;
  // At most nine digits are allowed, so atoi cannot overflow int.
  if (t.size() - i > 9) return -1;
  return std::atoi(t.c_str());
}

bool Common_ReadSystemType() {
  // Resolve finds the file whatever its letter case.
  std::string path = fsys::Resolve(ProgramDir, "Orvo.Inf");
  std::string content;
  // Only the first line matters: a file without line ends is not read whole.
  if (!TextLines_ReadFirst(path, TextLines_FirstLineMax, content)) return false;
  int v = Common_ParseSystemType(content);
  // A value outside 0 to 2 leaves SystemType as it was.
  if (v < 0 || v > 2) return false;
  SystemType = v;
  return true;
}
