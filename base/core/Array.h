// Arrays with explicit lower and upper bounds per dimension, as the analyses
// use them: most are allocated from 0 and used from 1, and a routine's result
// bounds are part of its contract (later code takes an order from an upper
// bound). Every new or re-dimensioned array is zero-filled. Element access
// is bounds-checked and throws IndexError; an array that was never allocated
// has no bounds, and asking for them throws as well.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace zefo {

// "Subscript out of range": an index outside an array, or the bounds of an
// array that was never allocated.
struct IndexError : std::out_of_range {
    using std::out_of_range::out_of_range;
};

template <class T>
class Array1 {
public:
    Array1() = default;
    Array1(int lo, int hi) { redim(lo, hi); }

    // Discards the contents; every element of the new array is T{}.
    void redim(int lo, int hi) {
        if (hi < lo - 1) throw IndexError("invalid array bounds");
        lo_ = lo;
        hi_ = hi;
        allocated_ = true;
        data_.assign(static_cast<std::size_t>(hi - lo + 1), T{});
    }
    void clear() {
        allocated_ = false;
        data_.clear();
        lo_ = 0;
        hi_ = -1;
    }

    bool allocated() const { return allocated_; }
    int lbound() const { check_alloc(); return lo_; }
    int ubound() const { check_alloc(); return hi_; }

    T& operator()(int i) { return data_[offset(i)]; }
    const T& operator()(int i) const { return data_[offset(i)]; }

    // Unchecked access for inner loops whose bounds were checked up front.
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    bool operator==(const Array1&) const = default;

private:
    void check_alloc() const {
        if (!allocated_) throw IndexError("array not allocated");
    }
    std::size_t offset(int i) const {
        check_alloc();
        if (i < lo_ || i > hi_)
            throw IndexError("subscript " + std::to_string(i) + " out of range " +
                             std::to_string(lo_) + ".." + std::to_string(hi_));
        return static_cast<std::size_t>(i - lo_);
    }

    int lo_ = 0;
    int hi_ = -1;
    bool allocated_ = false;
    std::vector<T> data_;
};

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(int lo1, int hi1, int lo2, int hi2) { redim(lo1, hi1, lo2, hi2); }

    // Discards the contents; every element of the new array is T{}.
    void redim(int lo1, int hi1, int lo2, int hi2) {
        if (hi1 < lo1 - 1 || hi2 < lo2 - 1) throw IndexError("invalid array bounds");
        lo1_ = lo1;
        hi1_ = hi1;
        lo2_ = lo2;
        hi2_ = hi2;
        allocated_ = true;
        data_.assign(static_cast<std::size_t>(rows()) * static_cast<std::size_t>(cols()), T{});
    }
    void clear() {
        allocated_ = false;
        data_.clear();
        lo1_ = lo2_ = 0;
        hi1_ = hi2_ = -1;
    }

    bool allocated() const { return allocated_; }
    int lbound1() const { check_alloc(); return lo1_; }
    int ubound1() const { check_alloc(); return hi1_; }
    int lbound2() const { check_alloc(); return lo2_; }
    int ubound2() const { check_alloc(); return hi2_; }

    T& operator()(int i, int j) { return data_[offset(i, j)]; }
    const T& operator()(int i, int j) const { return data_[offset(i, j)]; }

    // Unchecked row-major access for inner loops whose bounds were checked up
    // front: element (i, j) is at (i - lbound1) * stride() + (j - lbound2).
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    int stride() const { return cols(); }

    bool operator==(const Array2&) const = default;

private:
    int rows() const { return hi1_ - lo1_ + 1; }
    int cols() const { return hi2_ - lo2_ + 1; }
    void check_alloc() const {
        if (!allocated_) throw IndexError("array not allocated");
    }
    std::size_t offset(int i, int j) const {
        check_alloc();
        if (i < lo1_ || i > hi1_ || j < lo2_ || j > hi2_)
            throw IndexError("subscript (" + std::to_string(i) + ", " + std::to_string(j) +
                             ") out of range (" + std::to_string(lo1_) + ".." +
                             std::to_string(hi1_) + ", " + std::to_string(lo2_) + ".." +
                             std::to_string(hi2_) + ")");
        return static_cast<std::size_t>(i - lo1_) * static_cast<std::size_t>(cols()) +
               static_cast<std::size_t>(j - lo2_);
    }

    int lo1_ = 0, hi1_ = -1, lo2_ = 0, hi2_ = -1;
    bool allocated_ = false;
    std::vector<T> data_;
};

using DVector = Array1<double>;
using DMatrix = Array2<double>;
using TextArray = Array1<std::string>;

}  // namespace zefo
