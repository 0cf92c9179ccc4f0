#pragma once
// A set of field indexes held as bits: an object marks the fields it changed
// here, and a class of up to 64 fields needs no allocation for it.
#include <QList>
#include <QVarLengthArray>
#include <bit>

namespace velmo {

class FieldSet {
public:
    void insert(int index)
    {
        const qsizetype word = index / 64;
        while (m_words.size() <= word)
            m_words.append(0);
        m_words[word] |= quint64(1) << (index % 64);
    }
    bool contains(int index) const
    {
        const qsizetype word = index / 64;
        return word < m_words.size() && (m_words[word] >> (index % 64)) & 1;
    }
    bool isEmpty() const
    {
        for (quint64 bits : m_words)
            if (bits)
                return false;
        return true;
    }
    void clear() { m_words.clear(); }
    // The indexes in ascending order.
    QList<int> indexes() const
    {
        QList<int> result;
        for (qsizetype word = 0; word < m_words.size(); ++word)
            for (quint64 bits = m_words[word]; bits; bits &= bits - 1)
                result.append(int(word * 64 + std::countr_zero(bits)));
        return result;
    }

private:
    QVarLengthArray<quint64, 1> m_words;
};

} // namespace velmo
