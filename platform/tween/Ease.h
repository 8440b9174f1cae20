#pragma once
// Ease curves: map linear progress t (0..1) to eased progress. Back and Elastic overshoot
// (values outside 0..1 in the middle); every curve maps 0 to 0 and 1 to 1.
namespace ludo {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for linear progress t (clamped to 0..1).
float EaseValue(Ease ease, float t);

}  // namespace ludo
