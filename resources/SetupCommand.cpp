#include "SetupCommand.h"
TSetupCommandHandler* SetupCommandHandler = nullptr;
TSetupCommandHandler::TSetupCommandHandler() {}
int TSetupCommandHandler::Parse(const std::string&, const std::string&, const std::string&) { return -1; }
std::string TSetupCommandHandler::GetValue(const std::string&, const std::string&) const { return {}; }
std::vector<std::string> TSetupCommandHandler::GetValues(const std::string&, const std::string&) const { return {}; }
bool TSetupCommandHandler::Exists(const std::string&, const std::string&) const { return false; }
void TSetupCommandHandler::Clear(const std::string&) {}
void SetupCommandUnitStart() { SetupCommandHandler = new TSetupCommandHandler(); }
void SetupCommandUnitEnd() { delete SetupCommandHandler; SetupCommandHandler = nullptr; }
