#include "PageZoom.h"

#include <algorithm>
#include <iterator>

namespace PageZoom {

namespace {

// From half size to three times: beyond these a lesson page is no longer
// read, and the web engine itself goes no further than 0.25 to 5.
constexpr double Steps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// Factors this close count as the same step: a factor read back from the
// engine may differ from the one set in the last digits.
constexpr double Tolerance = 0.001;

} // namespace

double larger(double factor)
{
    const auto next = std::find_if(std::begin(Steps), std::end(Steps),
                                   [factor](double step) { return step > factor + Tolerance; });
    return next == std::end(Steps) ? std::max(factor, Steps[std::size(Steps) - 1]) : *next;
}

double smaller(double factor)
{
    const auto next = std::find_if(std::rbegin(Steps), std::rend(Steps),
                                   [factor](double step) { return step < factor - Tolerance; });
    return next == std::rend(Steps) ? std::min(factor, Steps[0]) : *next;
}

} // namespace PageZoom
