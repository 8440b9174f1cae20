/*
 * Connects a behaviour to its tree and engine: SetEnabled activates or deactivates it in the tree,
 * while delayed calls and coroutines go to the engine with the behaviour itself as owner. That
 * shared owner is what lets CancelInvoke and StopAllCoroutines act on this behaviour alone.
 */
#include "platform/ui/Behaviour.h"

#include "platform/time/Log.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

Behaviour::~Behaviour() = default;

Engine& Behaviour::GetEngine() const {
    if (Tree* t = GetTree()) return t->GetEngine();
    // Outside a tree the calls below reach the current engine instead.
    return Engine::Current();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Comes before the early return, so the change is noted even when the node is inactive and
    // only the flag is stored.
    Tree::MarkChanged();
    Tree* t = GetTree();
    if (!t || !node_->ActiveInHierarchy() || destroyed_) return;
    if (enabled)
        t->Activate(this);
    else
        t->Deactivate(this, false);  // disabling one behaviour keeps its routines
}

void Behaviour::Invoke(std::string_view name, double delay, std::function<void()> fn) {
    GetEngine().Invoke(this, name, delay, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string_view name, double delay, double period, std::function<void()> fn) {
    GetEngine().InvokeRepeating(this, name, delay, period, std::move(fn));
}

void Behaviour::CancelInvoke(std::string_view name) { GetEngine().CancelInvoke(this, name); }
void Behaviour::CancelInvoke() { GetEngine().CancelInvoke(this); }
bool Behaviour::IsInvoking(std::string_view name) const { return GetEngine().IsInvoking(this, name); }
bool Behaviour::IsInvoking() const { return GetEngine().IsInvoking(this); }

bool Behaviour::CanStartRoutine() const {
    // enabled_ is not tested, so a disabled behaviour on an active node can still start routines.
    if (node_ && node_->ActiveInHierarchy() && !destroyed_) return true;
    LogLine("StartCoroutine refused: node '" + (node_ ? node_->Path() : std::string("?")) +
            "' is not active in the tree");
    return false;
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    // A refused start returns an empty handle, and the routine is destroyed without being passed
    // on.
    if (!CanStartRoutine()) return {};
    return GetEngine().StartCoroutine(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { GetEngine().StopCoroutine(handle); }
void Behaviour::StopAllCoroutines() { GetEngine().StopAllCoroutines(this); }

}  // namespace ludo::ui
