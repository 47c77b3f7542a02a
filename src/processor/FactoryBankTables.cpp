/*
 * Turns program tables into one flat binary block and back, checking the entries again on the way
 * in. write and readProgram mirror each other field by field: the block stores no tags or offsets,
 * so a change of order or width in one needs the same change in the other. Reading goes through a
 * single Cursor, which moves on only after a length check has passed. The first short read or
 * refused entry ends the whole load. ProgramReader supplies the defaults and the rules for what is
 * valid.
 */
#include "processor/FactoryBankTables.h"

#include "processor/ProcessorLock.h"
#include "processor/ProgramReader.h"

#include <cmath>
#include <cstring>

namespace FactoryBankTables
{
    namespace
    {
        // Written little-endian, the low byte 0x46 comes first, so the block begins with the
        // letters in the order shown.
        constexpr int formatMark = 0x54425146;     // "FQBT"

        // Narrows to the 32 bits that readCount takes back; a size_t written whole would be eight
        // bytes on a 64-bit build and shift everything after it. The count must fit in an int.
        void writeCount (juce::MemoryOutputStream& out, size_t count)
        {
            out.writeInt ((int) count);
        }

        /** Reads the numbers of the data in order, each only while the data lasts. */
        class Cursor
        {
        public:
            Cursor (const void* data, size_t size) noexcept
                : position (static_cast<const char*> (data)), end (position + size)
            {
            }

            bool atEnd() const noexcept         { return position == end; }

            bool read (int& value) noexcept
            {
                if (! has (sizeof (juce::int32)))
                    return false;

                value = (int) juce::ByteOrder::littleEndianInt (position);
                position += sizeof (juce::int32);
                return true;
            }

            // The byte order is settled on the integer, then the bit pattern is copied; converting
            // the integer would give its numeric value instead of the float it encodes.
            bool read (float& value) noexcept
            {
                int bits = 0;

                if (! read (bits))
                    return false;

                std::memcpy (&value, &bits, sizeof (value));
                return true;
            }

            bool read (double& value) noexcept
            {
                if (! has (sizeof (juce::int64)))
                    return false;

                const auto bits = juce::ByteOrder::littleEndianInt64 (position);
                std::memcpy (&value, &bits, sizeof (value));
                position += sizeof (juce::int64);
                return true;
            }

            /** A list length: at least 0 and no more than the bytes that remain could hold. */
            bool readCount (size_t& count) noexcept
            {
                // The bound is in bytes, not entries, so it only stops absurd lengths before
                // anything is allocated. With 10 bytes left a count of 11 fails here, while 10
                // controller pairs (80 bytes) pass and fail at the second pair's read.
                int value = 0;

                if (! read (value) || value < 0 || (size_t) value > (size_t) (end - position))
                    return false;

                count = (size_t) value;
                return true;
            }

            bool read (juce::String& text)
            {
                size_t bytes = 0;

                if (! readCount (bytes))
                    return false;

                // readCount has already held the length to what remains, so this cannot run past
                // the end of the data.
                text = juce::String::fromUTF8 (position, (int) bytes);
                position += bytes;
                return true;
            }

        private:
            // position never passes end, so the difference is not negative and the cast keeps its
            // value.
            bool has (size_t bytes) const noexcept  { return (size_t) (end - position) >= bytes; }

            const char* position;
            const char* const end;
        };

        /** Whether reading a document could have given the value: within 0..1, never -0. */
        bool isStoredValue (const ProgramReader& reader, double value) noexcept
        {
            // NaN is refused because it equals nothing, itself included. -0.0 does equal 0.0, so
            // only the sign bit can tell it apart.
            return reader.acceptValue (value) == value && ! std::signbit (value);
        }

        bool readProgram (Cursor& in, const ProgramReader& reader, ProgramTables& tables)
        {
            // Defaults go in first because the data names only some parameters in its lists; a
            // modulator order it leaves out stays as the reset made it.
            reader.resetToDefaults (tables);

            if (! in.read (tables.name) || ! ProgramReader::isValidName (tables.name))
                return false;

            // No count precedes the values: the size of tables.values fixes how many are read, so
            // a block written with another number of parameters no longer lines up.
            for (auto& value : tables.values)
                if (! in.read (value) || ! isStoredValue (reader, value))
                    return false;

            size_t count = 0;

            if (! in.readCount (count))
                return false;

            for (size_t i = 0; i < count; ++i)
            {
                int controller = -1, id = -1;

                if (! in.read (controller) || ! in.read (id)
                     || ! ProgramReader::isValidController (controller) || ! ProgramReader::isValidParameterId (id))
                    return false;

                tables.controllerPairs.emplace_back (controller, id);
            }

            if (! in.readCount (count))
                return false;

            for (size_t i = 0; i < count; ++i)
            {
                int id = -1, target = -1;
                float value = 0.0f;

                // Widening a float to double is exact, so the check judges the very value that is
                // stored.
                if (! in.read (id) || ! in.read (value) || ! isStoredValue (reader, (double) value)
                     || ! reader.isDrawerEntry (id, value, target))
                    return false;

                tables.drawerIds.push_back (id);
                tables.drawerValues.push_back (value);
            }

            if (! in.readCount (count))
                return false;

            for (size_t i = 0; i < count; ++i)
            {
                ModderMute mute;

                if (! in.read (mute.parameterId) || ! in.read (mute.slot)
                     || ! ProgramReader::isValidParameterId (mute.parameterId) || ! ProgramReader::isValidSlot (mute.slot))
                    return false;

                tables.mutes.push_back (mute);
            }

            if (! in.readCount (count))
                return false;

            for (size_t i = 0; i < count; ++i)
            {
                int id = -1;
                size_t slots = 0;

                if (! in.read (id) || ! ProgramReader::isValidParameterId (id) || ! in.readCount (slots))
                    return false;

                // The order is filled in place and judged once complete, so a refused one is still
                // in the tables when false is returned.
                auto& order = tables.orders.edit (id);
                order.resize (slots);

                for (auto& slot : order)
                    if (! in.read (slot))
                        return false;

                if (! ProgramReader::isValidSlotList (order))
                    return false;
            }

            return true;
        }
    }

    juce::MemoryBlock write (const std::vector<ProgramTables>& programs)
    {
        juce::MemoryOutputStream out;
        out.writeInt (formatMark);
        writeCount (out, programs.size());

        for (const auto& tables : programs)
        {
            const auto name = tables.name.toRawUTF8();
            const auto nameBytes = std::strlen (name);
            writeCount (out, nameBytes);
            out.write (name, nameBytes);

            for (auto value : tables.values)
                out.writeDouble (value);

            writeCount (out, tables.controllerPairs.size());

            for (const auto& [controller, id] : tables.controllerPairs)
            {
                out.writeInt (controller);
                out.writeInt (id);
            }

            writeCount (out, tables.drawerIds.size());

            // drawerIds and drawerValues are parallel lists under one count, so there must be a
            // value for each id.
            for (size_t i = 0; i < tables.drawerIds.size(); ++i)
            {
                out.writeInt (tables.drawerIds[i]);
                out.writeFloat (tables.drawerValues[i]);
            }

            writeCount (out, tables.mutes.size());

            for (const auto& mute : tables.mutes)
            {
                out.writeInt (mute.parameterId);
                out.writeInt (mute.slot);
            }

            // This count must equal the number of calls forEachOrder makes below, or the reader
            // would take the next program's name length for an order, or the reverse.
            out.writeInt (tables.orders.countOrdered());

            tables.orders.forEachOrder ([&out] (int id, const std::vector<int>& order)
            {
                out.writeInt (id);
                writeCount (out, order.size());

                for (auto slot : order)
                    out.writeInt (slot);
            });
        }

        return out.getMemoryBlock();
    }

    bool read (const void* data, size_t size, const ProgramReader& reader, std::vector<ProgramTables>& programs)
    {
        ProcessorLock::markWorkOutsideLocks();
        Cursor in (data, size);
        int mark = 0;
        size_t count = 0;

        // Tested left to right: the count is read only after the mark matches, and its limit keeps
        // the reserve below small.
        if (! in.read (mark) || mark != formatMark || ! in.readCount (count)
             || count > (size_t) ZphsynthAAudioProcessor::programsPerBank)
            return false;

        // From here the caller's old programs are gone. A later failure leaves those read so far,
        // the last perhaps incomplete, so the vector is of use only after true.
        programs.clear();
        programs.reserve (count);

        for (size_t i = 0; i < count; ++i)
            if (! readProgram (in, reader, programs.emplace_back()))
                return false;

        return in.atEnd();
    }
}
