#pragma once
// TweenManager: runs tweens (a value animated over time) and sequences in the engine's animate
// stage. Use it through the Tween facade (Tween.h); handles name tweens and read as stale once
// the tween has completed or was killed.
//
// Timing: a tween's clock starts at the time of the frame that created it and advances by each
// later frame's deltaTime (unscaledDeltaTime with SetUpdate(true)). Its delay runs first; the
// start value is read when the delay ends (unless From() gave one). On a virtual clock the loop
// ends frames exactly on tween delay ends, loop ends and completions, so OnComplete runs at its
// due time. Loops: count (-1 = endless) with Restart, Yoyo (back and forth) or Incremental.
// A tween belongs to its target: killing the target (or destroying a node) kills its tweens.
// Callbacks may create and kill tweens, including their own. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/time/Engine.h"
#include "platform/tween/Ease.h"

namespace ludo {

enum class LoopType { Restart, Yoyo, Incremental };

// What a tween animates. Capture reads the start value when the tween starts; Apply writes the
// value for eased progress (0..1, beyond for overshooting eases) in loop `loop`.
class TweenPlugin {
public:
    virtual ~TweenPlugin() = default;
    virtual void Capture() = 0;
    virtual void Apply(float eased, int loop, bool incremental) = 0;
    virtual void SetRelative(bool relative) {}
    // From(number) on a point or colour tween: every component takes the number.
    virtual void SetFromUniform(float value) {}
};

template <class T>
T TweenMix(const T& a, const T& b, float t) { return a + (b - a) * t; }
template <class T>
T TweenAdd(const T& a, const T& b) { return a + b; }

// Animates a value of type T between a start (read at start, or From()) and an end value.
template <class T>
class ValuePlugin final : public TweenPlugin {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    ValuePlugin(Getter get, Setter set, T to) : get_(std::move(get)), set_(std::move(set)), to_(to), end_(to) {}
    void Capture() override {
        if (!hasFrom_ && get_) from_ = get_();
        end_ = relative_ ? TweenAdd(from_, to_) : to_;
    }
    void Apply(float eased, int loop, bool incremental) override {
        // Incremental loops continue from where the previous loop ended.
        set_(TweenMix(from_, end_, incremental ? eased + static_cast<float>(loop) : eased));
    }
    void SetRelative(bool relative) override { relative_ = relative; }
    void SetFromUniform(float value) override {
        if constexpr (std::is_constructible_v<T, float, float>)
            SetFrom(T{value, value});
        else if constexpr (std::is_convertible_v<float, T>)
            SetFrom(static_cast<T>(value));
    }
    void SetFrom(const T& from) {
        from_ = from;
        hasFrom_ = true;
        set_(from);
    }

private:
    Getter get_;
    Setter set_;
    T from_{};
    T to_;
    T end_;
    bool hasFrom_ = false;
    bool relative_ = false;
};

class TweenManager;

// Names a tween or sequence. Setters apply before the tween starts (delay, loops, ease...) and
// do nothing on a stale handle; each returns the handle for chaining.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active, past its delay and not paused
    double Elapsed() const;  // seconds on the tween's own clock, delay included
    // Length in seconds: delay + duration x loops (kNever for endless loops).
    double TotalDuration() const;

    TweenHandle SetEase(Ease ease) const;  // default OutQuad
    TweenHandle SetDelay(double seconds) const;
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1 = endless
    // true: runs on unscaled time, unaffected by the time scale (a paused game clock included).
    TweenHandle SetUpdate(bool independentOfTimeScale) const;
    TweenHandle SetId(std::string id) const;
    // The end value counts from the start value (end = start + given).
    TweenHandle SetRelative(bool relative = true) const;
    // Starts from `value` instead of the current one, and shows it at once.
    template <class T>
    TweenHandle From(const T& value) const {
        if (auto* p = dynamic_cast<ValuePlugin<T>*>(Plugin()))
            p->SetFrom(value);
        else if constexpr (std::is_arithmetic_v<T>)
            if (TweenPlugin* any = Plugin()) any->SetFromUniform(static_cast<float>(value));
        return *this;
    }
    TweenHandle OnStart(std::function<void()> fn) const;         // when the delay ends
    TweenHandle OnUpdate(std::function<void()> fn) const;        // after every applied frame
    TweenHandle OnStepComplete(std::function<void()> fn) const;  // at the end of every loop
    TweenHandle OnComplete(std::function<void()> fn) const;      // at the end
    TweenHandle OnKill(std::function<void()> fn) const;          // when completed or killed

    // Stops the tween where it is, or first jumps it to its end (OnComplete runs) with complete.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    TweenHandle(TweenManager* manager, uint32_t slot, uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}
    TweenPlugin* Plugin() const;

    TweenManager* manager_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of tweens, intervals and callbacks, played as one tween (it may loop, be delayed,
// killed...). A tween added to a sequence is driven by it from then on.
class Sequence : public TweenHandle {
public:
    Sequence() = default;
    // Adds at the current end.
    Sequence Append(const TweenHandle& tween) const;
    // Adds at the start time of the previously added tween (plays alongside it).
    Sequence Join(const TweenHandle& tween) const;
    // Adds at `atSeconds` from the sequence's start.
    Sequence Insert(double atSeconds, const TweenHandle& tween) const;
    Sequence AppendInterval(double seconds) const;
    Sequence PrependInterval(double seconds) const;
    Sequence AppendCallback(std::function<void()> fn) const;
    Sequence InsertCallback(double atSeconds, std::function<void()> fn) const;

private:
    friend class TweenManager;
    Sequence(TweenManager* manager, uint32_t slot, uint32_t generation) : TweenHandle(manager, slot, generation) {}
};

class TweenManager final : public FrameSystem {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager constructed last (and still alive); asserts that there is one.
    static TweenManager& Current();
    static TweenManager* CurrentOrNull();
    Engine& GetEngine() const { return engine_; }

    // A tween of `target` lasting `duration` seconds; a null plugin makes a pure timer.
    TweenHandle Create(Owner target, double duration, std::unique_ptr<TweenPlugin> plugin);
    Sequence CreateSequence(Owner target);
    // Kills the target's tweens (jumping them to their end first with complete); returns how many.
    int Kill(Owner target, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    void KillAll();
    bool IsTweening(Owner target) const;
    int ActiveCount() const;  // top-level tweens and sequences alive

    // --- FrameSystem ---
    int Order() const override { return 200; }
    void Animate() override;
    void OwnerReleased(Owner owner) override;
    bool WantsFrames() const override;
    double NextDueDelay() const override;

private:
    friend class TweenHandle;
    friend class Sequence;

    enum class State : uint8_t { Free, Active, Done };
    enum class Kind : uint8_t { Value, Sequence };
    struct Item {
        double at = 0;
        uint32_t slot = 0;  // a tween item
        std::function<void()> callback;  // a callback item when set
    };
    struct Record {
        uint32_t generation = 1;
        State state = State::Free;
        Kind kind = Kind::Value;
        Owner target = nullptr;
        std::string id;
        std::unique_ptr<TweenPlugin> plugin;
        double delay = 0;
        double duration = 0;
        double t = 0;  // own clock, delay included
        uint64_t createdFrame = 0;
        int loops = 1;
        int completedLoops = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        bool unscaled = false;
        bool paused = false;
        bool started = false;
        bool finished = false;  // a sequence child that reached its end (kept for rewinds)
        bool inSequence = false;
        std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
        // sequences
        std::vector<Item> items;
        double lastAddedAt = 0;
        double position = -1;  // position within the current loop; -1 before the loop starts
    };

    Record* Get(uint32_t slot, uint32_t generation);
    const Record* Get(uint32_t slot, uint32_t generation) const;
    uint32_t Allocate(Owner target, Kind kind);
    double LoopLength(const Record& r) const { return r.duration; }
    double Span(const Record& r) const;  // delay + duration x loops (endless counts once)
    void AdvanceTo(uint32_t slot, double t);
    void SeekTo(uint32_t slot, double t);
    void SetPosition(uint32_t slot, int loop, double position, bool callbacks);
    void SequenceGoto(uint32_t slot, double position, bool callbacks);
    void Rewind(uint32_t slot);
    void Start(Record& r, bool callbacks);
    void Finish(uint32_t slot);
    void KillSlot(uint32_t slot, bool complete);
    void Release(uint32_t slot);
    void AddItem(uint32_t sequence, Item item, uint32_t childSlot);
    double NextBoundary(const Record& r) const;
    void MarkDone(Record& r);
    void Flush();
    void KillFromHandle(uint32_t slot, bool complete);
    struct Depth;

    Engine& engine_;
    std::deque<Record> records_;  // deque: records stay put while callbacks create tweens
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // top-level records, in creation order
    std::vector<uint32_t> toRelease_;
    std::unordered_map<Owner, int> targets_;  // live records per target
    int depth_ = 0;
    TweenManager* previous_ = nullptr;
};

}  // namespace ludo
