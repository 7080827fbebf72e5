/*
 * Runs the connect flows of the connection form and the log-ins they end in. Conn_ConnectSerial
 * opens and sets up the port, optionally initialises and dials the modem, then loops on the
 * password prompt through Conn_SerialLogin. Conn_ConnectEthernet opens the UDP link, attaches a
 * countdown timer and loops on the password prompt through Conn_UdpLogin. Both flows share
 * LoginPassword and set EthernetMode and ModemConnected; HangUpAndClose reads ModemConnected to
 * decide whether a hang-up is sent. Waits on the serial line run through ConnUi::Await with the
 * form disabled.
 */
#include "link/ConnLogin.h"

#include <memory>

#include "link/ConnModem.h"
#include "link/LinkResult.h"
#include "link/UDP_Unit.h"
#include "link/UserTimerUnit.h"
#include "shell/Global_Unit.h"

std::string LoginPassword;

namespace {

// Sends the log-off command with a four-byte reason whose last byte carries the failed-login code;
// its result and reply are ignored.
void LogOff(UdpLinkApi& udp) {
  const char reason[4] = {0, 0, 0, static_cast<char>(UDP_LOGOFF_LOGIN_FAILED)};
  std::string reply;
  udp.Transact(UDP_CMD_LOGOFF, std::string_view(reason, 4), reply);
}

void Idle(ConnUi& ui) {
  ui.SetFormEnabled(true);
  ui.SetHourglass(false);
}

// The hang-up waits up to one read time-out per command, seconds against a
// silent modem: like every wait on the line it runs with the form disabled
// under the hourglass, so that a click meanwhile (a second connect) goes
// nowhere. Without an automatic dial it sends nothing and only closes.
void HangUpAndClose(SerialLink& port, ConnUi& ui, const ModemSettings& modem) {
  ui.SetFormEnabled(false);
  if (ModemConnected) {
    ui.SetHourglass(true);
    ui.Await([&port, modem] { return Conn_HangUp(port, modem); });
    ui.SetHourglass(false);
  }
  port.Close();
  ui.SetFormEnabled(true);
}

}  // namespace

bool Conn_SerialLogin(LinkPort& port, std::string_view password, int rcvTimeOutMs) {
  port.SetRcvTimeOut(rcvTimeOutMs);
  port.Purge();
  if (port.SendByte(0x03) != LINK_OK) return false;
  std::string got;
  // Reads exactly the banner's length, so any other text or a read failure ends the log-in.
  if (port.ReadBytes(kSerialLoginBanner.size(), got) != LINK_OK || got != kSerialLoginBanner) return false;
  port.Pause(kSerialLoginPauseMs);
  // Only the closing CR's send result is checked, not each password byte's.
  for (char c : password) {
    port.SendByte(static_cast<uint8_t>(c));
    port.Pause(kSerialLoginPauseMs);
  }
  if (port.SendByte(0x0D) != LINK_OK) return false;
  if (port.ReadBytes(kSerialLoginAccepted.size(), got) != LINK_OK) return false;
  return got == kSerialLoginAccepted;
}

uint32_t Conn_UdpKeyFromSeed(const uint8_t seed[4]) {
  uint32_t s = 0;
  // Assembles the seed least significant byte first: bytes 01 02 03 04 give 0x04030201, which is
  // then XORed with UDP_LOGIN_MASK.
  for (int i = 3; i >= 0; --i) s = (s << 8) | seed[i];
  return s ^ UDP_LOGIN_MASK;
}

std::string Conn_UdpLoginPayload(std::string_view password) {
  std::string p(UDP_APP_NAME);
  // resize pads the name with NULs, or cuts it, to exactly UDP_APP_NAME_LEN bytes.
  p.resize(UDP_APP_NAME_LEN, '\0');
  // The password length follows as two bytes, high byte first: a 5-byte password adds 00 05.
  p += static_cast<char>((password.size() >> 8) & 0xFF);
  p += static_cast<char>(password.size() & 0xFF);
  p += password;
  return p;
}

int Conn_UdpLogin(UdpLinkApi& udp, std::string_view password, int timeOutSec) {
  if (udp.Flush() == LINK_IO_ERROR) return LINK_IO_ERROR;
  udp.SetParam(UdpLinkApi::PARAM_TIMEOUT, static_cast<uint32_t>(timeOutSec));
  udp.SetParam(UdpLinkApi::PARAM_RETRY, 2);
  std::string reply;
  int r = udp.Transact(UDP_CMD_LOGIN_REQUEST, {}, reply);
  // A time-out on the key request logs off before failing; any other error fails without a
  // log-off.
  if (r == LINK_TIMEOUT) {
    LogOff(udp);
    return LINK_IO_ERROR;
  }
  if (r != LINK_OK) return LINK_IO_ERROR;
  // The key seed is the first four payload bytes; a shorter reply cannot
  // give a key.
  if (reply.size() < 1 + 4) {
    LogOff(udp);
    return LINK_IO_ERROR;
  }
  udp.SetParam(UdpLinkApi::PARAM_KEY,
               Conn_UdpKeyFromSeed(reinterpret_cast<const uint8_t*>(reply.data()) + 1));
  udp.SetParam(UdpLinkApi::PARAM_TIMEOUT, static_cast<uint32_t>(timeOutSec));
  udp.SetParam(UdpLinkApi::PARAM_RETRY, 2);
  r = udp.Transact(UDP_CMD_LOGIN, Conn_UdpLoginPayload(password), reply);
  // OK, an I/O error and the disconnect notice pass through unchanged; any other result logs off
  // and becomes LINK_IO_ERROR.
  if (r == LINK_OK || r == LINK_IO_ERROR || r == LINK_DISCONNECTED) return r;
  LogOff(udp);
  return LINK_IO_ERROR;
}

bool Conn_SerialPasswordLoop(LinkPort& port, ConnUi& ui, int rcvTimeOutMs) {
  for (;;) {
    ui.SetFormEnabled(false);
    if (ui.Prompt(CONN_PROMPT_SERIAL_PASSWORD, LoginPassword) != 1) return false;
    ui.SetHourglass(true);
    ui.SetMainHidden(true);
    // The work gets its own copy rather than reading LoginPassword, as Await requires.
    const std::string password = LoginPassword;
    bool ok = ui.Await([&port, password, rcvTimeOutMs] { return Conn_SerialLogin(port, password, rcvTimeOutMs); });
    ui.SetMainHidden(false);
    Idle(ui);
    if (ok) return true;
    ui.Message(CONN_MSG_SERIAL_LOGIN);
  }
}

int Conn_ConnectEthernet(UdpLinkApi& udp, ConnUi& ui, std::string_view address) {
  uint32_t peer;
  if (Conn_CheckAddress(address, peer) != 0) {
    ui.Message(CONN_MSG_BAD_ADDRESS);
    return CONN_FLOW_STOPPED;
  }
  int r = udp.Init(UdpOwnPort, peer, UdpRemotePort);
  if (r != LINK_OK) {
    ui.Message(CONN_MSG_UDP_OPEN);
    // An already open link belongs to someone else and stays.
    if (r != LINK_ALREADY_OPEN) udp.Close();
    return CONN_FLOW_STOPPED;
  }
  EthernetMode = 1;
  udp.SetParam(UdpLinkApi::PARAM_ABORT, 0);
  // The timer lives only for the log-in; every exit of the loop calls dropTimer, which detaches it
  // from the link before freeing it.
  auto timer = std::make_unique<UserTimer>(ui.TimerOwner());
  timer->Start();
  udp.SetTimer(timer.get());
  auto dropTimer = [&] {
    timer->Stop();
    udp.SetTimer(nullptr);
    timer.reset();
  };
  for (;;) {
    ui.SetFormEnabled(false);
    if (ui.Prompt(CONN_PROMPT_UDP_PASSWORD, LoginPassword) != 1) {
      udp.Close();
      dropTimer();
      ui.SetFormEnabled(true);
      return CONN_FLOW_STOPPED;
    }
    ui.SetHourglass(true);
    ui.SetMainHidden(true);
    int res = Conn_UdpLogin(udp, LoginPassword, LinkTimeOutSec);
    ui.SetMainHidden(false);
    if (res == LINK_OK) break;
    // After the disconnect notice the link stays open and the prompt is shown again.
    if (res == LINK_DISCONNECTED) {
      ui.SetHourglass(false);
      ui.Message(CONN_MSG_UDP_NOTICE);
      continue;
    }
    // The form must not stay disabled after a failed log-in.
    Idle(ui);
    ui.Message(CONN_MSG_UDP_LOGIN);
    udp.Close();
    dropTimer();
    return CONN_FLOW_STOPPED;
  }
  Idle(ui);
  ui.Connected(CONN_ETHERNET, 0);
  dropTimer();
  udp.SetMainForm();
  ui.CloseForm();
  return CONN_FLOW_CONNECTED;
}

int Conn_ConnectSerial(SerialLink& port, ConnUi& ui, const ConnChoice& c,
                       const SerialSettings& serial, const ModemSettings& modem) {
  EthernetMode = 0;
  // An open port returns at once, with no message, before ModemConnected is reset.
  if (port.IsOpen()) return CONN_FLOW_STOPPED;
  ModemConnected = false;
  if (port.Open(serial.commPortName) != 0) {
    ui.Message(CONN_MSG_PORT_OPEN);
    return CONN_FLOW_STOPPED;
  }
  // An index outside kLineSpeeds gives speed 0, which is handled like a failed setup.
  int speed = c.speed >= 0 && c.speed < static_cast<int>(kLineSpeeds.size()) ? kLineSpeeds[c.speed] : 0;
  if (speed == 0 || port.Setup(speed) != 0) {
    port.Close();
    ui.Message(CONN_MSG_PORT_SETUP);
    return CONN_FLOW_STOPPED;
  }
  if (c.kind == CONN_PUBLIC) {
    // The modem waits run for up to half a minute; the main window stays
    // shown meanwhile, as during every other wait of the program.
    ui.SetHourglass(true);
    ui.SetFormEnabled(false);
    bool ok = ui.Await([&port, modem] { return Conn_ModemInit(port, modem); });
    if (!ok) {
      port.Close();
      Idle(ui);
      ui.Message(CONN_MSG_MODEM_INIT);
      return CONN_FLOW_STOPPED;
    }
    if (c.procedure == CONN_AT_COMMANDS) {
      Idle(ui);
      ui.EnterTerminal();
      return CONN_FLOW_TERMINAL;
    }
    if (c.procedure == CONN_MANUAL_DIAL) {
      Idle(ui);
      if (ui.Message(CONN_MSG_MANUAL_DIAL) != 1) {
        // ModemConnected is still false here, so HangUpAndClose only closes the port.
        HangUpAndClose(port, ui, modem);
        return CONN_FLOW_STOPPED;
      }
    } else {
      // The pause after the initialisation's answer is part of the wait.
      ok = ui.Await([&port, modem, dial = Conn_DialString(c)] {
        port.Pause(kModemCommandPauseMs);
        return Conn_Dial(port, modem, dial);
      });
      if (!ok) {
        port.Close();
        Idle(ui);
        ui.Message(CONN_MSG_DIAL);
        return CONN_FLOW_STOPPED;
      }
      // Set only after a successful dial, so a later HangUpAndClose sends the hang-up.
      ModemConnected = true;
      Idle(ui);
      if (ui.Message(CONN_MSG_MODEM_CONNECTED) != 1) {
        HangUpAndClose(port, ui, modem);
        return CONN_FLOW_STOPPED;
      }
    }
  }
  // A direct cable reaches this point straight after the port setup.
  if (!Conn_SerialPasswordLoop(port, ui, serial.rcvTimeOutMs)) {
    HangUpAndClose(port, ui, modem);
    return CONN_FLOW_STOPPED;
  }
  ui.Connected(c.kind, c.speed);
  ui.CloseForm();
  return CONN_FLOW_CONNECTED;
}
