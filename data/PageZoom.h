#pragma once

// The sizes a page viewer shows its pages at, as factors of the size the page
// asks for: larger text for a learner who sees poorly, smaller to take in a
// wide table. Each command goes one step; the ends stay where they are.
namespace PageZoom {

inline constexpr double Normal = 1.0;

// The next step above `factor`; the largest step stays.
double larger(double factor);
// The next step below `factor`; the smallest step stays.
double smaller(double factor);

} // namespace PageZoom
