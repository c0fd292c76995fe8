#pragma once
#include <memory>
#include "engine/KeyList.h"
#include "engine/Spline.h"
#include "engine/Vector.h"

// One animated vector quantity (a position, a rotation triple, a scale triple): its keys and its
// current value. The scene calls update once per render; parts may also drive the value
// directly with setValue. A channel without keys keeps whatever value it was given.
class keyVector {
public:
    keyVector() : value(0.0, 0.0, 0.0) {}
    ~keyVector();

    keyVector(const keyVector&) = delete;
    keyVector& operator=(const keyVector&) = delete;

    // Copies the pointers of list, in order, into a list of the channel's own (at most 100
    // keys) and evaluates over that copy from now on. The keys themselves are shared.
    void setKeys(const KeyList& list);

    void setValue(const Vector& v) { value = v; }
    const Vector& getValue() const { return value; }

    // The value at frame time t; the current value is not changed. Without keys (none set, or an
    // empty list set): the current value.
    Vector evaluate(double t) const { return keys && keys->count() > 0 ? spline->evaluate(t) : value; }
    void update(double t) { value = evaluate(t); }

    const KeyList* keyList() const { return keys.get(); }

private:
    std::unique_ptr<KeyList> keys;
    std::unique_ptr<Spline> spline;
    Vector value;
};
