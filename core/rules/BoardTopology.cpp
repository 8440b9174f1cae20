/*
 * Turns the first fault kept by BoardTopology::Build into one line of text. A fixed phrase for the
 * fault comes first, then the path, place and square, each added only when the check carries it.
 */
#include "core/rules/BoardTopology.h"

namespace ludo::rules {

std::string DescribeTopologyCheck(const TopologyCheck& check) {
    const char* what = "";
    switch (check.fault) {
        // Returns at once because a consistent board has no place to report.
        case TopologyFault::None: return "the board is consistent";
        case TopologyFault::CellIdOutOfRange: what = "square id outside 0..255"; break;
        case TopologyFault::DuplicateCell: what = "two squares share one id"; break;
        case TopologyFault::UnknownRingCell: what = "the ring names a square that does not exist"; break;
        case TopologyFault::RepeatedRingCell: what = "the ring visits a square twice"; break;
        case TopologyFault::UnknownPathCell: what = "a path names a square that does not exist"; break;
        case TopologyFault::PathStartOffRing: what = "a path does not begin on a ring square"; break;
        case TopologyFault::PathLeavesRing: what = "path indexes 0-50 do not follow the ring from the start square"; break;
        case TopologyFault::StartsNotEvenlySpaced: what = "colour k must start on ring place 13 * k"; break;
        case TopologyFault::HomeColumnOnRing: what = "a home-column or win-box square is on the ring"; break;
        case TopologyFault::HomeColumnShared: what = "a home-column square belongs to more than one path place"; break;
        case TopologyFault::WinBoxMissing: what = "index 56, and only index 56, must be a WinBox square"; break;
        case TopologyFault::WinBoxCapturable: what = "a win-box square shared by colours must be safe"; break;
        case TopologyFault::SafeFlagMismatch: what = "isSafe must be set exactly on the safe positions"; break;
    }
    std::string text = what;
    if (check.color >= 0) text += ", path " + std::to_string(check.color);
    // The same number means two things: with a colour it is an index in that path, without one a
    // place on the ring. Colour 2, position 0, square 45 gives ", path 2 index 0, square 45";
    // colour -1, position 5 gives ", ring place 5".
    if (check.position >= 0) text += check.color >= 0 ? " index " + std::to_string(check.position)
                                                      : ", ring place " + std::to_string(check.position);
    // Compares with -1 instead of testing the sign, so an out-of-range id such as -7 still appears
    // in the message.
    if (check.cellId != -1) text += ", square " + std::to_string(check.cellId);
    return text;
}

}  // namespace ludo::rules
