// Setup strings of the widgets: texts of key=value items separated by "|",
// checked against a built-in schema of widget kinds, keys and value types,
// and stored per widget instance, where the widgets read them back.
#pragma once

#include <string>
#include <vector>

#include "Toolbox.h"

// Raised by Parse for an item that does not fit the schema; the message
// names the expected type and the item ("Numeric value expected! (X=a)").
class ESetupCommandError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// The values stored for one widget instance and key.
class TSetupCommandItem {
public:
    std::vector<std::string> Values;
};

class TSetupCommandHandler {
public:
    // Builds the schema from the built-in schema text.
    TSetupCommandHandler();

    // Checks and stores every item of text for the widget instance name of
    // the given kind ("EditBox", "ListBox", "Menu", ...). Returns the index of
    // the entry written last, -1 when nothing was written (empty text).
    // Raises ESetupCommandError at the first bad item; items before it stay.
    int Parse(const std::string& kind, const std::string& name, const std::string& text);
    // The first stored value, or empty text.
    std::string GetValue(const std::string& name, const std::string& key) const;
    // All stored values, in order (empty when there is no entry).
    std::vector<std::string> GetValues(const std::string& name, const std::string& key) const;
    bool Exists(const std::string& name, const std::string& key) const;
    // Removes every entry of the instance.
    void Clear(const std::string& name);

    // Entries: "<instance>.<KEY>" with their values.
    int Count() const { return static_cast<int>(Entries.size()); }
    const std::string& EntryName(int index) const { return Entries.at(static_cast<size_t>(index)).Name; }

    // Schema lines "KIND.KEY=TYPE" (capitals, "+" removed) and the keys
    // that collect several values ("LISTBOX.ITEM", ...).
    const std::vector<std::string>& Schema() const { return FSchema; }
    const std::vector<std::string>& CollectingKeys() const { return FCollecting; }

private:
    struct TEntry {
        std::string Name;
        TSetupCommandItem Item;
    };
    int IndexOf(const std::string& entryName) const;
    int ParseItem(const std::string& kind, const std::string& name, const std::string& item);
    std::string SchemaType(const std::string& kindKey) const;

    std::vector<TEntry> Entries;
    std::vector<std::string> FSchema;
    std::vector<std::string> BoolWords;
    std::vector<std::string> FCollecting;
};

// The global handler, created by SetupCommandUnitStart, freed by SetupCommandUnitEnd.
extern TSetupCommandHandler* SetupCommandHandler;
void SetupCommandUnitStart();
void SetupCommandUnitEnd();
