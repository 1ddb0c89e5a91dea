#include "cluster/panes/ClickedLine.h"

#include "cluster/parsing/LineTokenizer.h"

namespace tallyburn {

namespace {
bool isLineEnd(QChar ch)
{
    return ch == u'\r' || ch == u'\n';
}
} // namespace

QStringView clickedLineAt(QStringView paneText, qsizetype position)
{
    if (position <= 0 || paneText.isEmpty() || position > paneText.size())
        return {};
    qsizetype begin = position;
    // A position just after the last character of a line still belongs to that line.
    while (begin > 0 && !isLineEnd(paneText[begin - 1]))
        --begin;
    qsizetype end = position;
    while (end < paneText.size() && !isLineEnd(paneText[end]))
        ++end;
    return paneText.mid(begin, end - begin);
}

ClickedLineAction decideClickedLine(QStringView line)
{
    ClickedLineAction action;
    if (line.isEmpty())
        return action;
    const LineTokens tokens = tokenizeLine(line);
    if (tokens.count() < 1)
        return action;

    if (tokens.kind(1) == TokenKind::Integer) {
        // A message list: the node's read command for that number.
        action.kind = ClickedLineAction::Kind::ReadMessage;
        action.command = QStringLiteral("r ") + tokens.text(1);
    } else if (tokens.kind(1) == TokenKind::Decimal && tokens.count() >= 2) {
        action.kind = ClickedLineAction::Kind::Listing;
        action.frequency = tokens.text(1);
        action.callsign = tokens.text(2);
    } else if (tokens.text(1) == QLatin1String("DX") && tokens.kind(1) == TokenKind::Word
               && tokens.count() > 4 && tokens.kind(4) == TokenKind::Decimal
               && tokens.kind(5) == TokenKind::Word) {
        // Compared as written: nodes announce spots in capitals, and a lower-case "dx" is
        // someone's chat.
        action.kind = ClickedLineAction::Kind::Spot;
        action.frequency = tokens.text(4);
        action.callsign = tokens.text(5);
    }
    return action;
}

ClickedLineAction selectClickedLine(QStringView paneText, qsizetype position)
{
    return decideClickedLine(clickedLineAt(paneText, position));
}

} // namespace tallyburn
