/*
 * Maps script words to board cells, touch phases, app events and network flags, and those values
 * back to words, through fixed tables of pairs, and checks button and key names against fixed
 * lists. Each lookup is a linear scan that stops at the first match, so if a name or value were
 * listed twice the earlier pair would win. A word that is not found gives std::nullopt when
 * reading, and a value that is not listed prints as "?".
 */
#include "automation/core/ScriptTarget.h"

#include "base/Utf8.h"

#include <array>
#include <utility>

namespace terrabo::automation {

namespace {

template <typename E, std::size_t N> using NameTable = std::array<std::pair<E, const char*>, N>;

// Rows follow no particular enum order, since lookups scan the whole table; a cell added to the
// enum needs a row here, or it prints as "?" and cannot be named in a script.
constexpr NameTable<BoardCell, kBoardCellCount> kBoardCells{{
    {BoardCell::AutoZoomPending, "autoZoomPending"},
    {BoardCell::CamResetPending, "camResetPending"},
    {BoardCell::SpinOn, "spinOn"},
    {BoardCell::AutoZoomSteps, "autoZoomSteps"},
    {BoardCell::ViewResetPending, "viewResetPending"},
    {BoardCell::TargetLat, "targetLat"},
    {BoardCell::SwipeLeftPending, "swipeLeftPending"},
    {BoardCell::TargetLon, "targetLon"},
    {BoardCell::SwipeRightPending, "swipeRightPending"},
    {BoardCell::TurnPending, "turnPending"},
    {BoardCell::ZoomInPending, "zoomInPending"},
    {BoardCell::ZoomOutPending, "zoomOutPending"},
}};

constexpr NameTable<TouchPhase, 4> kTouchPhases{{
    {TouchPhase::Began, "began"},
    {TouchPhase::Moved, "moved"},
    {TouchPhase::Ended, "ended"},
    {TouchPhase::Cancelled, "cancelled"},
}};

constexpr NameTable<AppEvent, 7> kAppEvents{{
    {AppEvent::Resign, "resign"},
    {AppEvent::Activate, "activate"},
    {AppEvent::Background, "background"},
    {AppEvent::Foreground, "foreground"},
    {AppEvent::Terminate, "terminate"},
    {AppEvent::MemoryWarning, "memory-warning"},
    {AppEvent::TimeChange, "time-change"},
}};

// A "network flags" line names these, separated by commas, and the parser ORs each one's value
// into the flag mask.
constexpr NameTable<NetworkFlag, 6> kNetworkFlags{{
    {NetworkFlag::Reachable, "reachable"},
    {NetworkFlag::Cellular, "cellular"},
    {NetworkFlag::ConnectionRequired, "connection-required"},
    {NetworkFlag::OnTraffic, "on-traffic"},
    {NetworkFlag::OnDemand, "on-demand"},
    {NetworkFlag::InterventionRequired, "intervention-required"},
}};

// Only these exact names are accepted by the button command; what each button does is left to the
// target.
constexpr std::array<const char*, 7> kButtons{"zoomIn", "zoomOut", "search", "more",
                                              "flag",   "home",    "done"};

// Returns the first name paired with value, or "?" for a value not in the table; the names are
// string literals, so the pointers stay valid for the whole run.
template <typename E, std::size_t N> const char* nameOf(const NameTable<E, N>& table, E value) {
    for (const auto& [entry, name] : table)
        if (entry == value)
            return name;
    return "?";
}

// The comparison is exact and case-sensitive, so "Began" finds nothing while "began" finds
// TouchPhase::Began.
template <typename E, std::size_t N>
std::optional<E> valueOf(const NameTable<E, N>& table, std::string_view name) {
    for (const auto& [entry, entryName] : table)
        if (name == entryName)
            return entry;
    return std::nullopt;
}

} // namespace

const char* boardCellName(BoardCell cell) {
    return nameOf(kBoardCells, cell);
}
std::optional<BoardCell> boardCellFromName(std::string_view name) {
    return valueOf(kBoardCells, name);
}
const char* touchPhaseName(TouchPhase phase) {
    return nameOf(kTouchPhases, phase);
}
std::optional<TouchPhase> touchPhaseFromName(std::string_view name) {
    return valueOf(kTouchPhases, name);
}
const char* appEventName(AppEvent event) {
    return nameOf(kAppEvents, event);
}
std::optional<AppEvent> appEventFromName(std::string_view name) {
    return valueOf(kAppEvents, name);
}
const char* networkFlagName(NetworkFlag flag) {
    return nameOf(kNetworkFlags, flag);
}
std::optional<NetworkFlag> networkFlagFromName(std::string_view name) {
    return valueOf(kNetworkFlags, name);
}

bool isScriptButton(std::string_view name) {
    for (const char* button : kButtons)
        if (name == button)
            return true;
    return false;
}

// Named keys; any other key name must be a single printable character, checked below.
constexpr const char* kKeys[] = {"Escape", "Return", "Up",  "Down",  "plus",
                                 "minus",  "equal",  "F11", "ctrl+q"};

bool isScriptKey(std::string_view name) {
    for (const char* key : kKeys)
        if (name == key)
            return true;
    // One character, and not a control one.
    if (name.empty())
        return false;
    // utf8::next decodes starting at offset end and moves end past what it read, so a name is a
    // character key only when that one read covers the whole name: "ab" stops at 1 of 2 bytes and
    // fails, while the two-byte "é" passes.
    std::size_t end = 0;
    const char32_t cp = utf8::next(name, end);
    // 0x20 is the space, the lowest accepted code point, and 0x7F is DEL, the one control
    // character above it.
    return end == name.size() && cp != utf8::kInvalid && cp >= 0x20 && cp != 0x7F;
}

} // namespace terrabo::automation
