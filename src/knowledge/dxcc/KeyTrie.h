#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tallyburn {

// Keys of the DXCC database (prefixes, whole callsigns) in memory, each naming a row of its
// owner. Letters compare as the database compares its keys, only a-z folded to A-Z, so that
// a lookup answers as the file does; a lookup allocates nothing and walks one node a
// character.
class KeyTrie {
public:
    static constexpr int NoRow = -1;

    // The keys with the rows they name; of keys equal but for letter case, the first wins,
    // as a search of the file finds the first of such rows.
    void build(const std::vector<std::pair<QString, int>>& keys);
    void clear();
    bool isEmpty() const { return m_nodes.size() <= 1; }

    // The row of the longest key that is a beginning of `text`, or NoRow.
    int longestPrefix(QStringView text) const;
    // The row of the key equal to `text`, or NoRow.
    int find(QStringView text) const;

    static char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }
    // The text with a-z folded to A-Z; the text itself, shared and not copied, when it has
    // none of them.
    static QString folded(const QString& text);

private:
    struct Node {
        int row = NoRow;
        std::uint32_t firstEdge = 0;
        std::uint32_t edgeCount = 0;
    };
    int child(int node, char16_t c) const;
    int buildNode(const std::vector<std::pair<QString, int>>& sorted, size_t from, size_t to,
                  qsizetype depth);

    std::vector<Node> m_nodes;
    // The edges of a node lie together, sorted by character.
    std::vector<char16_t> m_edgeChars;
    std::vector<int> m_edgeTargets;
};

} // namespace tallyburn
