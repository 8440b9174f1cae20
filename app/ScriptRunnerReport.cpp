// ScriptRunner: the report of a failed command: what was on the screen instead.
#include <algorithm>
#include <cctype>

#include "app/ScriptRunner.h"
#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

namespace {

std::string LowerText(std::string_view s) {
    std::string out(s);
    // tolower is defined only for unsigned char values and EOF, so a char that may be negative has
    // to be cast first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Counts the single-character insertions, deletions and replacements that turn `a` into `b`,
// keeping one row of the usual table: after round i, row[j] is the cost from the first i
// characters of `a` to the first j of `b`. "plan" and "play" give 1; if one text is empty, the
// result is the other's length.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value at j - 1, which the loop has already overwritten in
        // `row`.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

bool IsWidget(const ui::Node* n) { return n->GetBehaviour<ui::Selectable>() != nullptr; }

void CollectShownWidgets(const ui::Tree& tree, const ui::Node* n, std::vector<const ui::Node*>& out) {
    // An inactive or dying node ends the search for its whole subtree, whereas one that is merely
    // no widget, or not shown, still has its children searched.
    if (!n->ActiveInHierarchy() || n->IsDestroying()) return;
    if (IsWidget(n) && tree.IsShown(n)) out.push_back(n);
    for (int i = 0; i < n->ChildCount(); ++i) CollectShownWidgets(tree, n->Child(i), out);
}

// Why a node of that name is not usable now.
std::string WhyNot(const ui::Tree& tree, const ui::Node* n) {
    // The first reason that applies is the answer, so a node that is both hidden and faded out is
    // reported as hidden.
    if (n->IsDestroying()) return "being destroyed";
    if (!n->ActiveInHierarchy()) {
        // Finds the nearest node, going upwards, that is itself switched off. A button that is
        // active inside a switched-off "Shop" gives `hidden ("Shop" is hidden)`.
        for (const ui::Node* p = n; p; p = p->Parent())
            if (!p->ActiveSelf()) return p == n ? "hidden" : "hidden (\"" + p->Name() + "\" is hidden)";
        return "hidden";
    }
    if (ui::EffectiveGroupAlpha(n) <= 0.001f) return "faded out";
    if (!tree.IsShown(n)) return "outside its mask";
    if (const auto* s = n->GetBehaviour<ui::Selectable>(); s && !s->IsInteractable()) return "not interactable";
    return "shown";
}

}  // namespace

std::string ScriptRunner::Report(const ScriptCommand& c, const std::string& reason) const {
    const ui::Tree& tree = runtime_.tree;
    const ScreenManager& screens = runtime_.screens;
    std::string out = name_ + ":" + std::to_string(c.line) + ": " + c.source + "\n  failed: " + reason + "\n";
    out += "  screen: " + (screens.ActiveScreenName().empty() ? std::string("(none)") : screens.ActiveScreenName());
    if (!screens.PendingScreenName().empty()) out += " (loading " + screens.PendingScreenName() + ")";
    out += "\n";
    const std::string toast = ShownToast();
    out += "  toast: " + (toast.empty() ? std::string("(none)") : "\"" + toast + "\"") + "\n";
    // For the two screen commands `name` is a screen, so a search among the widgets would tell
    // nothing.
    if (!c.name.empty() && c.kind != ScriptCommand::Kind::WaitScreen && c.kind != ScriptCommand::Kind::ExpectScreen) {
        const std::vector<ui::Node*> named = tree.FindAll(c.name);
        if (!named.empty()) {
            out += "  \"" + c.name + "\":";
            for (size_t i = 0; i < named.size() && i < 5; ++i) out += (i ? ", " : " ") + WhyNot(tree, named[i]);
            out += "\n";
        }
        std::vector<const ui::Node*> shown;
        CollectShownWidgets(tree, tree.Root(), shown);
        // Only the part after the last slash is compared: "Panel/BtnPlay" becomes "btnplay".
        const std::string want = LowerText(c.name.substr(c.name.rfind('/') == std::string::npos ? 0 : c.name.rfind('/') + 1));
        auto score = [&](const ui::Node* n) {
            const std::string name = LowerText(n->Name());
            const bool related = name.find(want) != std::string::npos || want.find(name) != std::string::npos;
            // Pairs compare by their first half, so a name that contains the wanted one, or is
            // contained in it, beats an unrelated one at any distance. For "play", "BtnPlayNow"
            // scores (0, 6) and comes before "Plan" with (1, 1).
            return std::make_pair(related ? 0 : 1, EditDistance(name, want));
        };
        // Being stable, the sort leaves widgets with equal scores in tree order.
        std::stable_sort(shown.begin(), shown.end(),
                         [&](const ui::Node* a, const ui::Node* b) { return score(a) < score(b); });
        out += "  shown widgets (nearest first):";
        if (shown.empty()) out += " (none)";
        for (size_t i = 0; i < shown.size() && i < 20; ++i) {
            out += (i ? ", " : " ") + shown[i]->Name();
            if (const auto* s = shown[i]->GetBehaviour<ui::Selectable>(); s && !s->IsInteractable())
                out += " (not interactable)";
        }
        if (shown.size() > 20) out += ", ... (" + std::to_string(shown.size()) + " in all)";
        out += "\n";
    }
    return out;
}

}  // namespace ludo
