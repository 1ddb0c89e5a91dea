#include "knowledge/dxcc/KeyTrie.h"

#include <algorithm>

namespace tallyburn {

QString KeyTrie::folded(const QString& text)
{
    const auto lower =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    if (lower == text.cend())
        return text;
    QString result = text;
    for (qsizetype i = lower - text.cbegin(); i < result.size(); ++i)
        result[i] = QChar(folded(result.at(i).unicode()));
    return result;
}

void KeyTrie::clear()
{
    m_nodes.clear();
    m_edgeChars.clear();
    m_edgeTargets.clear();
}

void KeyTrie::build(const std::vector<std::pair<QString, int>>& keys)
{
    clear();
    std::vector<std::pair<QString, int>> sorted;
    sorted.reserve(keys.size());
    for (const auto& [key, row] : keys)
        sorted.emplace_back(folded(key), row);
    // Stable, so that of equal keys the first given stays first.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QStringView(a.first) < QStringView(b.first);
    });
    m_nodes.reserve(sorted.size() * 2 + 1);
    buildNode(sorted, 0, sorted.size(), 0);
}

int KeyTrie::buildNode(const std::vector<std::pair<QString, int>>& sorted, size_t from, size_t to,
                       qsizetype depth)
{
    const int node = int(m_nodes.size());
    m_nodes.push_back(Node{});
    // The keys that end here: the first is the one the file would find.
    if (from < to && sorted[from].first.size() == depth) {
        m_nodes[size_t(node)].row = sorted[from].second;
        while (from < to && sorted[from].first.size() == depth)
            ++from;
    }
    // One edge for every character that follows at this depth, placed before the children
    // are built so that the edges of this node lie together.
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = from; i < to;) {
        const QChar c = sorted[i].first.at(depth);
        size_t j = i + 1;
        while (j < to && sorted[j].first.at(depth) == c)
            ++j;
        groups.emplace_back(i, j);
        i = j;
    }
    const size_t firstEdge = m_edgeChars.size();
    m_nodes[size_t(node)].firstEdge = std::uint32_t(firstEdge);
    m_nodes[size_t(node)].edgeCount = std::uint32_t(groups.size());
    for (const auto& [i, j] : groups) {
        m_edgeChars.push_back(sorted[i].first.at(depth).unicode());
        m_edgeTargets.push_back(NoRow);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        const int target = buildNode(sorted, groups[g].first, groups[g].second, depth + 1);
        m_edgeTargets[firstEdge + g] = target;
    }
    return node;
}

int KeyTrie::child(int node, char16_t c) const
{
    const Node& n = m_nodes[size_t(node)];
    const auto begin = m_edgeChars.begin() + n.firstEdge;
    const auto end = begin + n.edgeCount;
    const auto it = std::lower_bound(begin, end, c);
    if (it == end || *it != c)
        return NoRow;
    return m_edgeTargets[size_t(it - m_edgeChars.begin())];
}

int KeyTrie::longestPrefix(QStringView text) const
{
    if (m_nodes.empty())
        return NoRow;
    // The empty key is a beginning of nothing: a search of the file asks for one character
    // at least.
    int node = 0;
    int row = NoRow;
    for (const QChar c : text) {
        node = child(node, folded(c.unicode()));
        if (node == NoRow)
            break;
        if (m_nodes[size_t(node)].row != NoRow)
            row = m_nodes[size_t(node)].row;
    }
    return row;
}

int KeyTrie::find(QStringView text) const
{
    if (m_nodes.empty() || text.isEmpty())
        return NoRow;
    int node = 0;
    for (const QChar c : text) {
        node = child(node, folded(c.unicode()));
        if (node == NoRow)
            return NoRow;
    }
    return m_nodes[size_t(node)].row;
}

} // namespace tallyburn
