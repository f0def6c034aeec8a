/*
 * Gives vectors copying edits, searches, in-place fills and shuffling, and a sort by key list. The
 * add and remove functions work on a copy, so their result has to be assigned to have an effect,
 * whereas Fill and Shuffle change the caller's vector. RemoveValue relies on IndexOf answering -1
 * for a missing value and on Remove ignoring such an index.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Random.h"

namespace Kest {

// Editing of arrays and lists (both are std::vector here). Every add or remove
// returns a new array and leaves the given one unchanged.
struct ArrayExtention {
    template <class T> static std::vector<T> Add(const std::vector<T>& value, const T& Target) {
        std::vector<T> out = value;
        out.push_back(Target);
        return out;
    }
    // Both arguments may be the same vector, because the insertion goes into a separate copy.
    template <class T> static std::vector<T> Add(const std::vector<T>& value, const std::vector<T>& toAdd) {
        std::vector<T> out = value;
        out.insert(out.end(), toAdd.begin(), toAdd.end());
        return out;
    }
    template <class T> static std::vector<T> AddEmpty(const std::vector<T>& value) {
        std::vector<T> out = value;
        out.emplace_back();
        return out;
    }
    // ID must name an existing element, which then moves up by one: X at 1 in {a, b, c} gives {a,
    // X, b, c}. An ID of 3 there returns the copy unchanged, so appending takes Add.
    template <class T> static std::vector<T> Inject(const std::vector<T>& value, const T& Target, int ID) {
        std::vector<T> out = value;
        if (ID >= 0 && ID < static_cast<int>(out.size())) out.insert(out.begin() + ID, Target);
        return out;
    }
    template <class T> static std::vector<T> Remove(const std::vector<T>& value, int ID) {
        if (ID < 0 || ID >= static_cast<int>(value.size())) return value;
        std::vector<T> out = value;
        out.erase(out.begin() + ID);
        return out;
    }
    // Drops the first equal element only: removing 4 from {4, 7, 4} gives {7, 4}.
    template <class T> static std::vector<T> RemoveValue(const std::vector<T>& value, const T& Target) {
        return Remove(value, IndexOf(value, Target));
    }
    template <class T> static int IndexOf(const std::vector<T>& value, const T& SearchTarget) {
        auto it = std::find(value.begin(), value.end(), SearchTarget);
        return it == value.end() ? -1 : static_cast<int>(it - value.begin());
    }
    // The match comes back as a copy, so editing it does not alter the vector.
    template <class T, class P> static std::optional<T> Find(const std::vector<T>& value, P predicate) {
        for (const T& v : value)
            if (predicate(v)) return v;
        return std::nullopt;
    }
    template <class T, class P> static std::vector<T> FindAll(const std::vector<T>& value, P predicate) {
        std::vector<T> out;
        for (const T& v : value)
            if (predicate(v)) out.push_back(v);
        return out;
    }
    template <class T, class A> static void ForEach(const std::vector<T>& value, A action) {
        for (const T& v : value) action(v);
    }
    // The list form passes the index too.
    template <class T, class A> static void ForEachIndexed(const std::vector<T>& value, A action) {
        for (size_t i = 0; i < value.size(); ++i) action(value[i], static_cast<int>(i));
    }
    // Overwrites existing elements and never changes the length, so size the array first; an empty
    // one stays empty.
    template <class T> static std::vector<T>& Fill(std::vector<T>& array, const T& v) {
        std::fill(array.begin(), array.end(), v);
        return array;
    }
    // Pass a real std::function<T(int)> with T exactly the element type. A bare lambda does not
    // compile here, since T cannot be deduced from it.
    template <class T> static std::vector<T>& Fill(std::vector<T>& array, const std::function<T(int)>& constructor) {
        for (size_t i = 0; i < array.size(); ++i) array[i] = constructor(static_cast<int>(i));
        return array;
    }
    // Rows keep their own lengths, which may differ.
    template <class T> static std::vector<std::vector<T>>& Fill(std::vector<std::vector<T>>& grid, const T& v) {
        for (auto& row : grid) std::fill(row.begin(), row.end(), v);
        return grid;
    }
    // Fisher-Yates: each index, from the last down, swaps with one at or before it,
    // so every order is equally likely (a swap with the whole array favours some).
    template <class T> static void Shuffle(std::vector<T>& value) {
        // The size becomes an int before 1 is subtracted, so an empty vector starts at -1 and
        // skips the loop. Range must exclude its upper bound: i + 1 lets an element stay in place.
        // Four elements draw from 4, 3 and 2 choices, which makes 24 orders.
        for (int i = static_cast<int>(value.size()) - 1; i > 0; --i)
            std::swap(value[static_cast<size_t>(i)], value[static_cast<size_t>(platform::Random::Range(0, i + 1))]);
    }
    // Needs a non-empty vector. The result refers into that vector, so it must not outlive it or
    // be kept across a change of its size.
    template <class T> static const T& Random(const std::vector<T>& value) {
        return value[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(value.size())))];
    }
    // Items in the order of the keys, each key matched to the items whose key equals it.
    template <class T, class K, class M>
    static std::vector<T> SortBy(const std::vector<T>& itemsToSort, const std::vector<K>& sortKeys, M matchFunc) {
        std::vector<T> out;
        // Keys drive the outer loop, so items with an unlisted key are dropped, a repeated key
        // repeats its items, and items sharing a key keep their order. With the last digit as key,
        // {21, 12, 31} and keys {2, 1} give {12, 21, 31}. The cost is keys times items.
        for (const K& key : sortKeys)
            for (const T& item : itemsToSort)
                if (matchFunc(item) == key) out.push_back(item);
        return out;
    }
};

}  // namespace Kest
