/*
 * Owns the one settings object: the start frees any earlier one and reads the file, the end writes
 * any changes and frees it.
 */
#include "PWSettings.h"

const char* const SettingsFileName = "Pebblewick.settings";

TSettingsFile* Settings = nullptr;

void SettingsUnitStart() {
    delete Settings;
    Settings = new TSettingsFile(SettingsFileName);
    Settings->Load();
}

void SaveSettings() {
    if (Settings) Settings->SaveIfModified();
}

void SettingsUnitEnd() {
    SaveSettings();
    delete Settings;
    Settings = nullptr;
}
