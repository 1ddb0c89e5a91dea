#include "cluster/parsing/ClusterIncoming.h"

#include "cluster/parsing/ClusterLineParser.h"
#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"
#include "spots/SpotQueue.h"

namespace tallyburn {

namespace {
const QString kProcedure = QStringLiteral("ClusterUI.ProcessIncoming");
constexpr int kTypeMismatch = 13;
constexpr int kLineTooLong = 14; // "out of string space", the nearest the old numbers have
} // namespace

ClusterIncoming::ClusterIncoming(int slot, const ParameterSet& parameters, const BandModeTable& bands,
                                 const LocaleInfo& locale, const Clock& clock, ErrorLog& log, QObject* parent)
    : QObject(parent), m_slot(slot), m_parameters(parameters), m_bands(bands), m_locale(locale),
      m_clock(clock), m_log(log)
{
}

void ClusterIncoming::setSpotQueue(SpotQueue* queue)
{
    if (!queue) {
        m_spotSink = nullptr;
        m_hasRoom = nullptr;
        return;
    }
    m_spotSink = [queue, this](const SpotRequest& request) { queue->enqueueNetworkSpot(request, m_locale); };
    m_hasRoom = [queue] { return queue->hasRoom(); };
}

void ClusterIncoming::setPropagation(Propagation* propagation)
{
    if (!propagation) {
        m_propagationSink = nullptr;
        return;
    }
    m_propagationSink = [propagation](const PropagationReport& report) {
        propagation->updatePropagation(report.sfi, report.a, report.k, report.time, report.source);
    };
}

void ClusterIncoming::setLineCapacity(qsizetype capacity)
{
    m_assembler = LineAssembler(capacity);
}

void ClusterIncoming::startConnection()
{
    m_assembler.clear();
    m_floodReported = false;
}

void ClusterIncoming::processIncoming(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        bytes[i] = code > 0xFF ? char(0x80) : char(code); // 0x80 is shown as "*"
    }
    if (bytes.isEmpty())
        return;
    Q_EMIT textArrived();
    // The operator typed it and will not type it again: it cannot wait, as a socket can.
    handleChunk(QByteArrayView(bytes), Intake::Whole);
    Q_EMIT chunkHandled();
}

qsizetype ClusterIncoming::processIncoming(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    Q_EMIT textArrived();
    const qsizetype taken = handleChunk(bytes, Intake::WhileRoom);
    Q_EMIT chunkHandled();
    return taken;
}

qsizetype ClusterIncoming::handleChunk(QByteArrayView bytes, Intake intake)
{
    const ParameterSet& p = m_parameters;
    ParseContext context;
    context.now = m_clock.utcNow();
    context.myCallsign = p.myCallsign;
    context.operatorLocationName = p.operatorLocationName();
    if (m_slot >= 0 && m_slot < int(p.clusters.size()))
        context.network = p.clusters[size_t(m_slot)].hostCaption;
    context.wcyBulletins = p.wcyPropagation;
    context.bands = &m_bands;
    context.locale = &m_locale;
    context.originOf = m_originOf;

    qsizetype pos = 0;
    // Each line gives at most one spot, so room for one is enough to take the next line.
    const auto mayTakeLine = [&] { return intake == Intake::Whole || !m_hasRoom || m_hasRoom(); };
    while (pos < bytes.size()) {
        if (!mayTakeLine())
            return pos;
        std::optional<LineAssembler::Line> line = m_assembler.take(bytes, pos);
        if (!line)
            break;
        if (line->cut) {
            // Not a line a node would send; shown so the operator sees what arrives, but
            // not parsed: its end is arbitrary and may split a spot.
            if (!m_floodReported) {
                m_floodReported = true;
                m_log.logError(
                    kLineTooLong, kProcedure,
                    QStringLiteral("cluster %1 sent %2 characters without a line end; such text is shown "
                                   "in pieces of that size and not parsed")
                        .arg(m_slot)
                        .arg(m_assembler.capacity()));
            }
            Q_EMIT lineReceived(line->text, PaneColorRole::Received);
            continue;
        }
        const ParsedLine parsed = parseClusterLine(line->text, context);
        if (parsed.failed()) {
            // The rest of the chunk goes with the failing line; the next chunk starts afresh.
            m_assembler.clear();
            m_log.logError(kTypeMismatch, kProcedure, parsed.failure);
            return bytes.size();
        }
        if (parsed.propagation && m_propagationSink)
            m_propagationSink(*parsed.propagation);
        if (parsed.spot && m_spotSink)
            m_spotSink(*parsed.spot);
        Q_EMIT lineReceived(parsed.text, parsed.role);
    }
    return bytes.size();
}

} // namespace tallyburn
