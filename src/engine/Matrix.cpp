/*
 * Builds the basic transforms and multiplies them. The setters overwrite all sixteen elements, and
 * the static makers wrap them to return a fresh matrix by value, so a longer transform can be
 * written as a chain of products that apply from left to right.
 */
#include "engine/Matrix.h"
#include <algorithm>

void Matrix::setIdentity() {
    std::fill_n(m, 16, 0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

void Matrix::set(const double values[16]) { std::copy_n(values, 16, m); }

void Matrix::setRotationX(double angle) {
    const double co = std::cos(angle), si = std::sin(angle);
    const double rows[16] = {1, 0, 0, 0, 0, co, -si, 0, 0, si, co, 0, 0, 0, 0, 1};
    set(rows);
}

void Matrix::setRotationY(double angle) {
    const double co = std::cos(angle), si = std::sin(angle);
    // A quarter turn takes (1, 0, 0) to (0, 0, 1), which is row 0.
    const double rows[16] = {co, 0, si, 0, 0, 1, 0, 0, -si, 0, co, 0, 0, 0, 0, 1};
    set(rows);
}

void Matrix::setRotationZ(double angle) {
    const double co = std::cos(angle), si = std::sin(angle);
    // Here a quarter turn takes (1, 0, 0) to (0, -1, 0).
    const double rows[16] = {co, -si, 0, 0, si, co, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    set(rows);
}

void Matrix::setTranslation(double tx, double ty, double tz) {
    // Clears any earlier rotation or scale, since only three elements are written below.
    setIdentity();
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}

void Matrix::setScale(double sx, double sy, double sz) {
    setIdentity();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b. Order matters: translation by (1, 0, 0) times scale
            // by 2 gives m[12] = 1 * 2 = 2, while scale times translation leaves it at 1.
            r.m[4 * i + j] = a.m[4 * i + 0] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] +
                             a.m[4 * i + 2] * b.m[8 + j] + a.m[4 * i + 3] * b.m[12 + j];
        }
    }
    return r;
}

// The product goes to a temporary first, so A *= A squares A instead of reading half-written rows.
Matrix Matrix::operator*=(const Matrix& b) {
    *this = *this * b;
    return *this;
}

Matrix Matrix::rotationX(double angle) {
    Matrix r;
    r.setRotationX(angle);
    return r;
}
Matrix Matrix::rotationY(double angle) {
    Matrix r;
    r.setRotationY(angle);
    return r;
}
Matrix Matrix::rotationZ(double angle) {
    Matrix r;
    r.setRotationZ(angle);
    return r;
}
Matrix Matrix::translation(double tx, double ty, double tz) {
    Matrix r;
    r.setTranslation(tx, ty, tz);
    return r;
}
Matrix Matrix::scale(double sx, double sy, double sz) {
    Matrix r;
    r.setScale(sx, sy, sz);
    return r;
}
