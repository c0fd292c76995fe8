#pragma once
#include <cmath>

// A homogeneous point or direction of the engine: four doubles. Every operation that makes a new
// vector sets w to 1; w is read only by transform (Matrix.h), so a direction with w = 0 passes
// through a matrix without its translation.
struct Vector {
    double x;
    double y;
    double z;
    double w;

    // w starts at 1 as well: a default vector is a point at the origin, never an uninitialised
    // fourth coordinate that transform would read.
    Vector() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_), w(1.0) {}

    void set(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
        w = 1.0;
    }

    double length() const { return std::sqrt(x * x + y * y + z * z); }

    // Divides x, y and z by the length in place (w untouched) and returns the result. A zero
    // vector divides by zero: callers never pass one.
    Vector normalise() {
        const double len = length();
        x /= len;
        y /= len;
        z /= len;
        return *this;
    }
};

// v / |v| as normalise gives it (w kept), or the zero vector when the length is zero or not a
// number; the length is taken once.
inline Vector unitOrZero(Vector v) {
    const double len = v.length();
    if (!(len > 0.0)) return Vector(0.0, 0.0, 0.0);
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return v;
}

static_assert(sizeof(Vector) == 32, "Vector is a plain record of doubles");

inline Vector operator+(const Vector& a, const Vector& b) { return Vector(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector operator-(const Vector& a, const Vector& b) { return Vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector operator*(const Vector& a, double s) { return Vector(a.x * s, a.y * s, a.z * s); }
inline Vector operator*(double s, const Vector& a) { return a * s; }

inline double dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
