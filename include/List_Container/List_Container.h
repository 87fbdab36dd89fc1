#ifndef XU_CAMERA_LIST_CONTAINER_H
#define XU_CAMERA_LIST_CONTAINER_H

#include <cstdint>
#include <iterator>
#include <list>

// A doubly linked list with positional access. An index at or beyond the size gives the
// first element; an empty container has none, so callers test for emptiness first.
template <typename T>
class List_Container : public std::list<T> {
public:
    T& operator[](uint32_t index)
    {
        if (index >= this->size())
            return this->front();
        return *std::next(this->begin(), index);
    }
    const T& operator[](uint32_t index) const
    {
        if (index >= this->size())
            return this->front();
        return *std::next(this->begin(), index);
    }
};

#endif
