#pragma once
// The setter shape of the view-side properties: store and notify only when
// the value changes.

// True when the value changed and `changed(value)` was called.
template <class T, class Changed>
bool AssignIfChanged(T& member, const T& value, Changed changed) {
    if (member == value) return false;
    member = value;
    changed(value);
    return true;
}
