#pragma once

#include "cluster/parsing/ClusterLineParser.h"
#include "cluster/parsing/LineAssembler.h"
#include "cluster/parsing/Propagation.h"
#include "spots/SpotRequest.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>

namespace tallyburn {

class BandModeTable;
class Clock;
class ErrorLog;
class LocaleInfo;
class ParameterSet;
class Propagation;
class SpotQueue;

// The receiving half of one cluster window, without the window: takes every chunk the
// connection receives, assembles lines, decides what each line is and hands it on — the
// text to the panes through lineReceived, spots to the spot sink, solar-flux reports to the
// propagation sink. One object per host slot; all calls on the user-interface thread.
class ClusterIncoming : public QObject {
    Q_OBJECT
public:
    using SpotSinkFunction = std::function<void(const SpotRequest&)>;
    using PropagationSinkFunction = std::function<void(const PropagationReport&)>;
    using OriginLookup = std::function<QString(const QString& spotter)>;
    using RoomCheck = std::function<bool()>;

    // The operator's callsign and area and the slot's caption are read from parameters at
    // each chunk, so an edit in the configuration window applies at once.
    ClusterIncoming(int slot, const ParameterSet& parameters, const BandModeTable& bands,
                    const LocaleInfo& locale, const Clock& clock, ErrorLog& log, QObject* parent = nullptr);

    int slot() const { return m_slot; }

    void setSpotSink(SpotSinkFunction sink) { m_spotSink = std::move(sink); }
    void setPropagationSink(PropagationSinkFunction sink) { m_propagationSink = std::move(sink); }
    // Whether the spot sink can take another spot now; without one it always can.
    void setRoomCheck(RoomCheck hasRoom) { m_hasRoom = std::move(hasRoom); }
    // Conveniences for the usual sinks; the objects must outlive this one. The queue is also
    // the room check.
    void setSpotQueue(SpotQueue* queue);
    void setPropagation(Propagation* propagation);
    // The origin area label of a spotting station; without one every spotter is from "?".
    void setOriginLookup(OriginLookup lookup) { m_originOf = std::move(lookup); }

    // Every chunk of received bytes; returns how many of them it took. It stops before a
    // line when the spot sink has no room, and the caller hands the rest again once there is
    // (SpotQueue::roomAvailable), so that no spot is dropped and the order holds. An empty
    // chunk does nothing at all.
    qsizetype processIncoming(QByteArrayView bytes);
    // A typed test message, taken whole: characters beyond 8 bits arrive as "*".
    void processIncoming(const QString& text);

    // A new connection begins: an unfinished line of the last one is dropped and a flood
    // of bytes without a line end is reported again, once.
    void startConnection();

    qsizetype pendingLineSize() const { return m_assembler.pendingSize(); }
    // For tests; the default is LineAssembler::DefaultCapacity.
    void setLineCapacity(qsizetype capacity);

Q_SIGNALS:
    // Text has arrived, before any of it is handled: the link supervisor takes it as a sign
    // of life (LoggedIn or Probing become Alive).
    void textArrived();
    // One received line for the receive pane, terminator included, in the colour of its kind.
    void lineReceived(const QString& text, tallyburn::PaneColorRole role);
    // The chunk that textArrived announced is handled: its lines can be shown together.
    void chunkHandled();

private:
    enum class Intake { Whole, WhileRoom };
    qsizetype handleChunk(QByteArrayView bytes, Intake intake);

    int m_slot;
    const ParameterSet& m_parameters;
    const BandModeTable& m_bands;
    const LocaleInfo& m_locale;
    const Clock& m_clock;
    ErrorLog& m_log;
    LineAssembler m_assembler;
    SpotSinkFunction m_spotSink;
    PropagationSinkFunction m_propagationSink;
    OriginLookup m_originOf;
    RoomCheck m_hasRoom;
    bool m_floodReported = false;
};

} // namespace tallyburn
