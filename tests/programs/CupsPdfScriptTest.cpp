// tools/cups-pdf.sh, as the test command sources it, over stand-ins for the
// print system's commands that record what they are asked: the tests get
// the PDF printer as their default by name, and the machine's default
// printer is never changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace {

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(CupsPdfScript, TheTestsNameTheirPrinterAndLeaveTheMachinesDefault) {
  if (!std::filesystem::exists("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"))
    GTEST_SKIP() << "no cups-pdf: the script leaves the print system alone";
  TempDir bin;
  const std::string log = bin.path() + "calls";
  // A running scheduler without the queue yet: the script adds it.
  const std::pair<const char*, const char*> tools[] = {
      {"lpstat", "echo \"lpstat $*\" >>\"$CALLS\"; case \"$1\" in -r) echo 'scheduler is running';; -p) exit 1;; esac"},
      {"lpadmin", "echo \"lpadmin $*\" >>\"$CALLS\""},
      {"cupsd", "echo cupsd >>\"$CALLS\""},
      {"cupsenable", "true"},
      {"cupsaccept", "true"},
  };
  for (const auto& [name, body] : tools) {
    const std::string path = bin.Write(name, std::string("#!/bin/sh\n") + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  const std::string out = Output("env -u PRINTER -u LPDEST CALLS=" + log + " PATH=" + bin.path() + ":$PATH bash -c '. " +
                              ORVO_TOOLS_DIR + std::string("/cups-pdf.sh") + " >/dev/null; echo \"PRINTER=$PRINTER LPDEST=$LPDEST\"' 2>&1");
  EXPECT_NE(out.find("PRINTER=ORVO_PDF LPDEST=ORVO_PDF"), std::string::npos) << out;
  const std::string calls = bin.Read("calls");
  EXPECT_NE(calls.find("lpadmin -p ORVO_PDF"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("lpadmin -d"), std::string::npos) << "the machine's default printer changed:\n" << calls;
}

}  // namespace
