#pragma once

// What the program tells screen readers beyond the toolkit's own accessibility.
namespace AccessibilityFactory {

// Once per program, before its windows are shown: menu commands are read
// with what they do, and a window made of a plain widget is read as a window
// (the toolkit reads it as a mere area, whose title a screen reader then
// does not announce).
void install();

} // namespace AccessibilityFactory
