// SetupCommandUnit: checks widget setup texts against the built-in schema and
// stores their values per widget instance.
#include "SetupCommand.h"

#include "IniFile.h"
#include "SDLKeyNames.h"
#include "Stream.h"

// The global handler. It is null until SetupCommandUnitStart runs and null again after
// SetupCommandUnitEnd.
TSetupCommandHandler* SetupCommandHandler = nullptr;

namespace {
// The widget kinds, their keys and the type of each value. A "+" after a key
// marks a key that collects one value per occurrence.
const char* const SchemaText =
    "[*Components]\r\n"
    "EditBox\r\nListBox\r\nMenu\r\nScrollBox\r\nButton\r\n"
    "\r\n"
    "[*EditBox]\r\n"
    "X=n\r\nY=n\r\nWidth=n\r\nHeight=n\r\nAlignX=s\r\nAlignY=s\r\nFont=n\r\nTextAlign=s\r\nTextOffsetY=n\r\n"
    "TextCase=s\r\nPasswordChar=c\r\nMaxLength=n\r\nBackground=rrggbb\r\nTransparent=b\r\nCursorChar=c\r\n"
    "CursorBlinkRate=n\r\nFrame=rrggbb\r\nCursorBlock=b\r\nCursorColor=rrggbb\r\n"
    "\r\n"
    "[*ListBox]\r\n"
    "X=n\r\nY=n\r\nWidth=n\r\nHeight=n\r\nAlignX=s\r\nAlignY=s\r\nFont=n\r\nTextAlign=s\r\nTextOffsetY=n\r\n"
    "RowHeight=n\r\nBackground=rrggbb\r\nBackground2=rrggbb\r\nCursor1=rrggbb\r\nCursor2=rrggbb\r\nScrollBar=n\r\n"
    "SBColor1=rrggbb\r\nSBColor2=rrggbb\r\nKeyUp=SDLK_keyname\r\nKeyDown=SDLK_keyname\r\nKeySelect=SDLK_keyname\r\n"
    "KeyEscape=SDLK_keyname\r\nKeyHome=SDLK_keyname\r\nKeyEnd=SDLK_keyname\r\nKeyPageUp=SDLK_keyname\r\n"
    "KeyPageDown=SDLK_keyname\r\nItem+=s\r\n"
    "\r\n"
    "[*Menu]\r\n"
    "X=n\r\nY=n\r\nWidth=n\r\nHeight=n\r\nAlignX=s\r\nAlignY=s\r\nFont1=n\r\nFont2=n\r\nFont3=n\r\nTextAlign=s\r\n"
    "TextOffsetY=n\r\nRowHeight=n\r\nCycleOptions=b\r\nKeyUp=SDLK_keyname\r\nKeyDown=SDLK_keyname\r\n"
    "KeyLeft=SDLK_keyname\r\nKeyRight=SDLK_keyname\r\nKeySelect=SDLK_keyname\r\nKeyEscape=SDLK_keyname\r\n"
    "Background=rrggbb\r\nSelectedBackground=rrggbb\r\nHeaderBackground=rrggbb\r\nSelectedMark=rrggbb\r\n"
    "ToggleTwoOptions=b\r\nItem+=s\r\nItemExt+=s\r\n"
    "\r\n"
    "[*ScrollBox]\r\n"
    "X=n\r\nY=n\r\nWidth=n\r\nHeight=n\r\nAlignX=s\r\nAlignY=s\r\nRealWidth=n\r\nRealHeight=n\r\nViewTop=n\r\n"
    "ViewLeft=n\r\n"
    "\r\n"
    "[*Button]\r\n"
    "X=n\r\nY=n\r\nWidth=n\r\nHeight=n\r\nAlignX=s\r\nAlignY=s\r\nFont=n\r\nTextAlign=s\r\nTextOffsetY=n\r\n"
    "Caption=s\r\nColor=rrggbb\r\nBorder=n\r\nOnClick=s\r\nOnMouseDown=s\r\nOnMouseUp=s\r\nOnMouseEnter=s\r\n"
    "OnMouseLeave=s\r\n";

// "<instance>.<KEY>" of an entry.
std::string EntryNameOf(const std::string& name, const std::string& key) { return name + "." + UpperCase(key); }
}  // namespace

TSetupCommandHandler::TSetupCommandHandler() {
    const std::string text = SchemaText;
    // The schema text is read through TIniFile: the "Components" list section names the widget
    // kinds, and each kind's list section gives its "Key=type" lines.
    TMemoryStream stream(text.data(), text.size());
    const TIniFile ini(stream);
    const int kinds = ini.ListItemCount("Components");
    for (int k = 0; k < kinds; ++k) {
        const std::string kind = ini.ReadListItem("Components", k);
        const int keys = ini.ListItemCount(kind);
        // FSchema lines are fully upper-cased, types included, so "EditBox" with "X=n" is stored
        // as "EDITBOX.X=N". ParseItem therefore compares against upper-case type names.
        for (int i = 0; i < keys; ++i) FSchema.push_back(UpperCase(kind + "." + ini.ReadListItem(kind, i)));
    }
    for (auto& line : FSchema) {
        if (line.find('+') == std::string::npos) continue;
        // A collecting key loses its "+" in FSchema, and its "KIND.KEY" part goes into
        // FCollecting: "LISTBOX.ITEM+=S" becomes "LISTBOX.ITEM=S" and adds "LISTBOX.ITEM".
        line = ReplaceAll(line, "+", "");
        FCollecting.push_back(line.substr(0, line.find('=')));
    }
    BoolWords = {"TRUE", "YES", "Y", "I", "1", "FALSE", "NO", "N", "0"};
}

std::string TSetupCommandHandler::SchemaType(const std::string& kindKey) const {
    for (const auto& line : FSchema) {
        const size_t eq = line.find('=');
        // The eq check requires the whole key part to match, so "EDITBOX.X" does not match
        // "EDITBOX.XY=...". An unknown key gives empty text.
        if (line.compare(0, eq, kindKey) == 0 && eq == kindKey.size()) return line.substr(eq + 1);
    }
    return {};
}

int TSetupCommandHandler::IndexOf(const std::string& entryName) const {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (SameText(Entries[i].Name, entryName)) return static_cast<int>(i);
    return -1;
}

// Items are separated by "|", and a "|" inside double quotes does not split them; the quotes stay
// in the item. For example, 'X=10|Caption="a|b"' gives "X=10" and 'Caption="a|b"'. The result is
// the index of the entry touched last, or -1 for empty text.
int TSetupCommandHandler::Parse(const std::string& kind, const std::string& name, const std::string& text) {
    std::string t = text;
    // The added bar makes the last item go through the same split as the others.
    if (!t.empty() && t.back() != '|') t += '|';
    int last = -1;
    std::string item;
    bool quoted = false;
    for (char c : t) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            last = ParseItem(kind, name, item);
            item.clear();
        } else {
            item += c;
        }
    }
    // An opening quote that is never closed would swallow the rest silently.
    if (!item.empty()) {
        // An item is left over only when a quote is still open at the end. The bar added above is
        // removed so the message shows the text as written. Items parsed before the error stay
        // stored.
        if (item.back() == '|' && text.back() != '|') item.pop_back();  // the bar added above
        throw ESetupCommandError("Unterminated quotes in setup text! (" + item + ")");
    }
    return last;
}

int TSetupCommandHandler::ParseItem(const std::string& kind, const std::string& name, const std::string& item) {
    const size_t eq = UpperCase(item).find('=');
    const std::string key = UpperCase(eq == std::string::npos ? item : item.substr(0, eq));
    // A bare key counts as "Y", so "Transparent" alone means Transparent=Y.
    std::string value = eq == std::string::npos ? std::string("Y") : item.substr(eq + 1);
    const std::string kindKey = UpperCase(kind) + "." + key;
    const std::string type = SchemaType(kindKey);

    // The message ends in "(KEY=value)", showing the value as changed so far; for a key name, any
    // "SDLK_" prefix is already removed.
    auto fail = [&](const std::string& start) { throw ESetupCommandError(start + key + "=" + value + ")"); };
    // Types not checked below, such as "S", accept any text.
    if (type.empty()) {
        fail("Unknown identifier! (");
    } else if (type == "N") {
        if (!IsNumber(value)) fail("Numeric value expected! (");
    } else if (type == "B") {
        bool ok = false;
        for (const auto& w : BoolWords) ok = ok || SameText(w, value);
        if (!ok) fail("Boolean value expected! (");
    } else if (type == "C") {
        if (value.size() != 1) fail("Char value expected! (");
    } else if (type == "RRGGBB") {
        if (!IsHexRGB(value)) fail("RGB value expected (6 hex digits: rrggbb)! (");
    } else if (type == "SDLK_KEYNAME") {
        // Both "SDLK_ESCAPE" and "escape" are accepted. A value of exactly "SDLK_" is not stripped
        // and fails the lookup.
        if (value.size() > 5 && SameText(value.substr(0, 5), "SDLK_")) value = value.substr(5);
        const std::string code = SDLKeyCode(value);
        if (!IsNumber(code)) fail("SDLK_KeyName value expected (see them in SDL.PAS)! (");
        // Key names are stored as their decimal code, so "escape" is kept as "27".
        value = code;
    }

    // The entry name joins the instance name with the upper-case key ("Menu1" and "item" give
    // "Menu1.ITEM"), and IndexOf compares it ignoring case.
    const std::string entryName = EntryNameOf(name, key);
    int index = IndexOf(entryName);
    if (index < 0) {
        Entries.push_back({entryName, {}});
        index = static_cast<int>(Entries.size()) - 1;
    }
    auto& values = Entries[static_cast<size_t>(index)].Item.Values;
    bool collecting = false;
    for (const auto& c : FCollecting) collecting = collecting || c == kindKey;
    // Repeating a collecting key such as Item adds one value per occurrence; any other key keeps
    // only its latest value.
    if (!collecting) values.clear();
    values.push_back(value);
    return index;
}

std::string TSetupCommandHandler::GetValue(const std::string& name, const std::string& key) const {
    const int i = IndexOf(EntryNameOf(name, key));
    if (i < 0 || Entries[static_cast<size_t>(i)].Item.Values.empty()) return {};
    // For a collecting key this is the first value collected.
    return Entries[static_cast<size_t>(i)].Item.Values.front();
}

std::vector<std::string> TSetupCommandHandler::GetValues(const std::string& name, const std::string& key) const {
    const int i = IndexOf(EntryNameOf(name, key));
    return i < 0 ? std::vector<std::string>() : Entries[static_cast<size_t>(i)].Item.Values;
}

bool TSetupCommandHandler::Exists(const std::string& name, const std::string& key) const {
    return IndexOf(EntryNameOf(name, key)) >= 0;
}

void TSetupCommandHandler::Clear(const std::string& name) {
    const std::string prefix = name + ".";
    std::erase_if(Entries, [&](const TEntry& e) {
        // Only entries directly under the name are removed: Clear("Menu") removes "Menu.X" but
        // neither "Menu.Sub.X" nor "Menu1.X".
        return e.Name.size() > prefix.size() && SameText(e.Name.substr(0, prefix.size()), prefix) &&
               e.Name.find('.', prefix.size()) == std::string::npos;
    });
}

void SetupCommandUnitStart() {
    // Any earlier handler is freed first, so starting the unit twice leaves one handler and drops
    // the stored values.
    SetupCommandUnitEnd();
    SetupCommandHandler = new TSetupCommandHandler();
}

void SetupCommandUnitEnd() {
    delete SetupCommandHandler;
    SetupCommandHandler = nullptr;
}
