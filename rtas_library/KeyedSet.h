#pragma once
// CSet<T>: an ordered set of distinct object pointers (insertion order) with an index by pointer,
// in which plug-ins keep their ports, workers, data blocks and structures. Main thread. A node
// that cannot be allocated throws the 16-bit code -1.

#include <cstdint>
#include <map>
#include <new>

template <class T>
class CSet {
public:
    CSet() = default;
    ~CSet() { Destroy(); }
    CSet(const CSet&) = delete;
    CSet& operator=(const CSet&) = delete;

    void Add(T* object)
    {
        if (index_.count(object) != 0)
            return;
        Node* node = new (std::nothrow) Node{object, nullptr, tail_};
        if (node == nullptr)
            throw int16_t(-1);
        try {
            index_[object] = node;
        } catch (...) {
            delete node;
            throw int16_t(-1);
        }
        (tail_ != nullptr ? tail_->next : head_) = node;
        tail_ = node;
        ++count_;
    }

    void Remove(T* object)
    {
        auto found = index_.find(object);
        if (found == index_.end())
            return;
        Node* node = found->second;
        (node->previous != nullptr ? node->previous->next : head_) = node->next;
        (node->next != nullptr ? node->next->previous : tail_) = node->previous;
        index_.erase(found);
        delete node;
        --count_;
    }

    bool Contains(T* object) const { return index_.count(object) != 0; }

    // 1-based; null for 0 or beyond the end.
    T* GetElement(int32_t position) const
    {
        if (position < 1)
            return nullptr;
        for (Node* node = head_; node != nullptr; node = node->next)
            if (--position == 0)
                return node->object;
        return nullptr;
    }

    template <class List>
    void AddAll(const List& list)
    {
        for (T* object : list)
            Add(object);
    }

    void Clear()
    {
        while (head_ != nullptr)
            Remove(head_->object);
    }

    void Destroy() { Clear(); }

    int32_t GetCount() const { return count_; }

private:
    struct Node {
        T* object;
        Node* next;
        Node* previous;
    };

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int32_t count_ = 0;
    std::map<T*, Node*> index_;
};
