/*
 * Gives each widget a number from a global counter and keeps its settings in the global setup
 * command handler under that number in decimal. Every getter reads back through the handler and
 * yields an empty or zero value when no handler exists. GetInt, GetBool and GetChar convert the
 * stored text, and PlaceBox combines those conversions into a box and text anchor.
 */
#include "VisualComponent.h"

#include <stdexcept>

#include "SetupCommand.h"
#include "Toolbox.h"

int32_t NextVisualComponentID = 0;

TVisualComponent::TVisualComponent() : ID(NextVisualComponentID++) {}

TVisualComponent::~TVisualComponent() { ClearSetup(); }

void TVisualComponent::Setup(const std::string& text) {
    // Dirty is set before the handler check, so it stays set even when the call throws.
    Dirty = true;
    if (!SetupCommandHandler) throw std::logic_error("The setup command handler is not started.");
    SetupCommandHandler->Parse(Kind, InstanceName(), text);
}

void TVisualComponent::ClearSetup() {
    if (SetupCommandHandler) SetupCommandHandler->Clear(InstanceName());
}

bool TVisualComponent::Exists(const std::string& key) const {
    return SetupCommandHandler && SetupCommandHandler->Exists(InstanceName(), key);
}

std::string TVisualComponent::GetValue(const std::string& key) const {
    return SetupCommandHandler ? SetupCommandHandler->GetValue(InstanceName(), key) : std::string();
}

std::vector<std::string> TVisualComponent::GetValues(const std::string& key) const {
    return SetupCommandHandler ? SetupCommandHandler->GetValues(InstanceName(), key) : std::vector<std::string>();
}

int32_t TVisualComponent::GetInt(const std::string& key) const {
    const std::string v = GetValue(key);
    // An optional leading minus is skipped; an empty value or a lone "-" returns 0 at the next
    // check.
    size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    if (i >= v.size()) return 0;
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return 0;
        n = n * 10 + (v[i] - '0');
        if (n > 0x80000000LL) return 0;  // outside 32 bits
    }
    // Because the loop only rejects values above 0x80000000, "-2147483648" is accepted, while
    // "2147483648" survives the loop and is turned into 0 by the INT32_MAX test.
    if (v[0] == '-') n = -n;
    if (n > INT32_MAX) return 0;
    return static_cast<int32_t>(n);
}

bool TVisualComponent::GetBool(const std::string& key) const {
    const std::string v = UpperCase(GetValue(key));
    return v == "YES" || v == "Y" || v == "I" || v == "TRUE" || v == "1";
}

char TVisualComponent::GetChar(const std::string& key) const {
    const std::string v = GetValue(key);
    return v.empty() ? '\0' : v[0];
}

namespace {
int32_t LookupInt(const std::string& value, const char* pairs) {
    const std::string s = LookupPair(value, pairs, true);
    // The first character of the lookup result is read as a single digit; an empty result gives 0.
    return s.empty() ? 0 : s[0] - '0';
}
}  // namespace

TBoxPlacement TVisualComponent::PlaceBox() const {
    TBoxPlacement b;
    const int32_t x = GetInt("X"), y = GetInt("Y");
    b.Width = GetInt("Width");
    b.Height = GetInt("Height");
    switch (LookupInt(GetValue("AlignX"), "CENTER,1,RIGHT,2,0")) {
        case 1: b.Left = x - b.Width / 2; break;
        case 2: b.Left = x - b.Width; break;
        default: b.Left = x; break;
    }
    // Right and Bottom are inclusive: X=100, Width=41 and AlignX CENTER give Left=80 and
    // Right=120, while a zero width leaves Right one left of Left.
    b.Right = b.Left + b.Width - 1;
    switch (LookupInt(GetValue("AlignY"), "CENTER,1,BOTTOM,2,0")) {
        case 1: b.Top = y - b.Height / 2; break;
        case 2: b.Top = y - b.Height; break;
        default: b.Top = y; break;
    }
    b.Bottom = b.Top + b.Height - 1;
    b.TextAlign = LookupInt(GetValue("TextAlign"), "CENTER,1,RIGHT,2,0");
    switch (b.TextAlign) {
        case 1: b.TextX = b.Left + b.Width / 2; break;
        case 2: b.TextX = b.Right; break;
        default: b.TextX = b.Left; break;
    }
    return b;
}
