/*
 * Parses the recipe text of one bank into ProgramRecipe values in two passes. The first reads
 * lines, following includes, into named bases and a list of programs whose statements are still
 * plain text. The second starts once all files are read: it lines up the statements of a program's
 * bases and its own, lets later ones replace earlier ones, numbers the routes and parses the
 * values. Parameter and source names are looked up only in the second pass, so a base may stand
 * after the program that uses it, and a base no program uses is not checked for unknown names.
 */
#include "bankgen/RecipeBook.h"

#include "bankgen/ValueText.h"
#include "params/ParameterCatalogue.h"

#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace
{
    // The messages in checkProgramName and MergedStatements::add spell these limits out as 24 and
    // as 0 to 127, so they change together.
    constexpr size_t maxProgramNameLength = 24;
    constexpr int numControllers = 128;
    constexpr const char* routeArrow = "->";

    /** Names of the map parts a route line may give, by RoutePart. */
    constexpr std::array<const char*, 5> routePartNames { "", "low", "high", "amount", "phase" };

    // Being noreturn, it may end a function that returns a value, as in readStatement and
    // parseValue.
    [[noreturn]] void fail (const std::string& location, const std::string& reason)
    {
        throw std::runtime_error (location + ": " + reason);
    }

    // Takes the text only if all of it is a number: "12a" stops short of the end and fails, as do
    // "+5" and a number too large for an int.
    int integerOf (const std::string& text, const std::string& location)
    {
        int number = 0;
        const auto result = std::from_chars (text.data(), text.data() + text.size(), number);

        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
            fail (location, "\"" + text + "\" is not a whole number");

        return number;
    }

    // The carriage return counts as a blank, so files with CRLF lines read the same as those with
    // LF.
    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t\r");

        // Blank text has no first character to start from, and substr would throw on npos.
        // Otherwise "  a b " has its ends at 2 and 4, which gives length 3 and "a b".
        if (first == std::string::npos)
            return {};

        return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
    }

    /** The text before and after the first separator, both trimmed; nullopt without one. */
    std::optional<std::pair<std::string, std::string>> splitAt (const std::string& text, const std::string& separator)
    {
        const auto position = text.find (separator);

        if (position == std::string::npos)
            return std::nullopt;

        return std::make_pair (trimmed (text.substr (0, position)), trimmed (text.substr (position + separator.size())));
    }

    // Empty items are kept: an empty text gives one empty item and a trailing separator adds one,
    // so the callers can report them as mistakes.
    std::vector<std::string> splitList (const std::string& text, char separator)
    {
        std::vector<std::string> items;
        size_t start = 0;

        for (;;)
        {
            const auto end = text.find (separator, start);
            items.push_back (trimmed (text.substr (start, end == std::string::npos ? std::string::npos : end - start)));

            if (end == std::string::npos)
                return items;

            start = end + 1;
        }
    }

    // The word must be followed by a blank or the end of the line, so "baseline" does not count as
    // "base".
    bool startsWithWord (const std::string& line, const std::string& word)
    {
        return line.compare (0, word.size(), word) == 0 && (line.size() == word.size() || line[word.size()] == ' ');
    }

    // The line must already be known to start with the word; if it holds nothing else the result
    // is empty.
    std::string restAfterWord (const std::string& line, const std::string& word)
    {
        return trimmed (line.substr (word.size()));
    }

    //==============================================================================
    /** The parameter catalogue by name, and the sources by prefix. */
    class Catalogue
    {
    public:
        Catalogue()
        {
            const auto& descriptions = parameterCatalogue();

            for (size_t id = 0; id < descriptions.size(); ++id)
            {
                const auto& description = descriptions[id];
                // Ids are positions in the parameter catalogue; emplace keeps the first id should
                // a name occur twice.
                ids.emplace (description.name, (int) id);

                // Only the selector of a source's route 0 is kept. The selectors of one source
                // have consecutive ids, so numberRoutes reaches the others by adding the route's
                // number.
                if (description.kind == ParamKind::assignment && description.routeIndex == 0)
                    firstAssignments[(size_t) description.sourceSlot] = (int) id;
            }

            for (int slot = 0; slot < numModSources; ++slot)
                slots.emplace (modSourceIdentity (slot).prefix, slot);
        }

        int idOf (const std::string& name, const std::string& location) const
        {
            const auto found = ids.find (name);

            if (found == ids.end())
                fail (location, "no parameter is named \"" + name + "\"");

            return found->second;
        }

        int slotOf (const std::string& prefix, const std::string& location) const
        {
            const auto found = slots.find (prefix);

            if (found == slots.end())
                fail (location, "\"" + prefix + "\" is not a modulation source");

            return found->second;
        }

        int firstAssignment (int slot) const    { return firstAssignments[(size_t) slot]; }

        // The id is not checked against the table, so it has to come from idOf or be computed from
        // a selector.
        static const ParameterDescription& describe (int id)   { return parameterCatalogue()[(size_t) id]; }

    private:
        std::unordered_map<std::string, int> ids, slots;
        std::array<int, numModSources> firstAssignments {};
    };

    // Built at the first lookup and shared by later ones, so the parameter table is walked through
    // once and not for each bank.
    const Catalogue& catalogue()
    {
        static const Catalogue instance;
        return instance;
    }

    //==============================================================================
    struct Statement
    {
        enum class Kind { setting, route, controller, category };

        // readStatement relies on this default: a "name = value" line leaves the kind as it is.
        Kind kind = Kind::setting;
        std::string subject;                            // parameter, source, controller number or category
        std::string target;                             // of a route or a controller
        std::string value;                              // of a setting
        // An empty text stands for a part the line did not give.
        std::array<std::string, 5> parts;               // of a route, by RoutePart
        std::string location;
    };

    struct Section
    {
        // In the order written after "from", which is the order they are merged in.
        std::vector<std::string> bases;
        std::vector<Statement> statements;
        std::string location;
    };

    struct ProgramEntry
    {
        std::string name;
        // A default program has an empty section and skips the merge, so it needs no category of
        // its own.
        bool isDefault = false;
        Section section;
    };

    //==============================================================================
    /** Reads recipe files into bases and programs, then merges each program. */
    class RecipeReader
    {
    public:
        // Reads one file, calling itself for includes. Bases and programs of an included file land
        // in the same collections, the programs at the place of the include line. includedFrom is
        // empty for the bank's own file; otherwise an unreadable file is reported at the line that
        // includes it.
        void readFile (const std::string& path, const std::string& includedFrom)
        {
            std::ifstream stream (path);

            if (! stream)
                fail (includedFrom.empty() ? path : includedFrom, "cannot read " + path);

            // The folder keeps its final slash, so an include can be appended directly. Without a
            // slash npos + 1 wraps to 0, which leaves the folder empty and the whole path as the
            // file name.
            const auto folder = path.substr (0, path.find_last_of ("/\\") + 1);
            const auto fileName = path.substr (folder.size());

            // Points into bases or at the last element of programs. The vector does not grow while
            // a section is open, because lines up to "end" are read as statements only, so the
            // pointer stays valid.
            Section* open = nullptr;
            int lineNumber = 0;

            for (std::string raw; std::getline (stream, raw);)
            {
                ++lineNumber;
                const auto location = fileName + ":" + std::to_string (lineNumber);
                // Everything from the first "#" is a comment, so no name or value can contain one.
                // Without a "#" the whole line is kept.
                const auto line = trimmed (raw.substr (0, raw.find ('#')));

                if (line.empty())
                    continue;

                // The words "include", "defaults", "base" and "program" have their meaning only
                // here, outside a section.
                if (open == nullptr)
                    open = readTopLevel (line, location, folder);
                else if (line == "end")
                    open = nullptr;
                else
                    open->statements.push_back (readStatement (line, location));
            }

            // A section has to end in the file that opened it; the message names the line where it
            // began.
            if (open != nullptr)
                fail (open->location, "this section has no \"end\"");
        }

        // Runs after the reading is complete and gives the programs in the order they were read,
        // which becomes their order in the bank.
        std::vector<ProgramRecipe> mergedPrograms() const
        {
            std::vector<ProgramRecipe> recipes;

            for (const auto& entry : programs)
            {
                ProgramRecipe recipe;
                recipe.name = entry.name;
                recipe.location = entry.section.location;

                if (entry.isDefault)
                    recipe.category = "Init";
                else
                    mergeInto (recipe, entry.section);

                recipes.push_back (std::move (recipe));
            }

            return recipes;
        }

    private:
        /** Opens a base or a program, or handles a line that stands alone. */
        Section* readTopLevel (const std::string& line, const std::string& location, const std::string& folder)
        {
            if (startsWithWord (line, "include"))
            {
                // The path is taken from the folder of the including file, not from the working
                // directory.
                readFile (folder + restAfterWord (line, "include"), location);
                return nullptr;
            }

            if (startsWithWord (line, "defaults"))
            {
                addDefaultPrograms (restAfterWord (line, "defaults"), location);
                return nullptr;
            }

            const bool isBase = startsWithWord (line, "base");

            if (! isBase && ! startsWithWord (line, "program"))
                fail (location, "expected \"program\", \"base\", \"include\" or \"defaults\"");

            auto header = restAfterWord (line, isBase ? "base" : "program");
            Section section;
            section.location = location;

            // The blanks around "from" belong to the separator, so a name that merely contains
            // those letters is not cut. The first occurrence splits the header.
            if (const auto parts = splitAt (header, " from "))
            {
                header = parts->first;
                section.bases = splitList (parts->second, ',');
            }

            if (isBase)
            {
                // Map elements stay where they are when more are added, so the address returned
                // below holds while the section fills. Bases and programs have separate names; one
                // may be called like the other.
                if (! bases.emplace (header, section).second)
                    fail (location, "the base \"" + header + "\" is defined twice");

                return &bases[header];
            }

            checkProgramName (header, location);
            programs.push_back ({ header, false, section });
            return &programs.back().section;
        }

        /** "init19 .. init69": default programs named by a prefix and a range of numbers. */
        void addDefaultPrograms (const std::string& range, const std::string& location)
        {
            // The prefix ends at the first digit of the first name and must be the same in the
            // second: "init19 .. init69" gives "init", 19 and 69, which makes 51 programs.
            const auto ends = splitAt (range, "..");
            const auto digitsAt = [] (const std::string& name) { return name.find_first_of ("0123456789"); };

            if (! ends || digitsAt (ends->first) == std::string::npos
                || ends->first.substr (0, digitsAt (ends->first)) != ends->second.substr (0, digitsAt (ends->first)))
                fail (location, "expected a range of names as \"init19 .. init69\"");

            const auto prefix = ends->first.substr (0, digitsAt (ends->first));
            const auto first = integerOf (ends->first.substr (prefix.size()), location);
            const auto last = integerOf (ends->second.substr (prefix.size()), location);

            // Names are made from the number, so leading zeros are lost: "init01" becomes "init1".
            // A range that runs backwards adds nothing.
            for (int number = first; number <= last; ++number)
            {
                const auto name = prefix + std::to_string (number);
                checkProgramName (name, location);
                programs.push_back ({ name, true, { {}, {}, location } });
            }
        }

        void checkProgramName (const std::string& name, const std::string& location)
        {
            if (name.empty() || name.size() > maxProgramNameLength)
                fail (location, "a program name has 1 to 24 characters");

            // Looks through the programs read so far, those of included files and default ranges
            // among them.
            for (const auto& entry : programs)
                if (entry.name == name)
                    fail (location, "the name \"" + name + "\" is already used in this bank");
        }

        static Statement readStatement (const std::string& line, const std::string& location)
        {
            Statement statement;
            statement.location = location;

            // Tested first, so a line starting with this word is a category whatever follows it.
            if (startsWithWord (line, "category"))
            {
                statement.kind = Statement::Kind::category;
                statement.subject = restAfterWord (line, "category");
                return statement;
            }

            // The arrow is looked for before "=", because a route line may hold equals signs in
            // its maps: "A -> B : low = 0.2".
            if (const auto arrow = splitAt (line, routeArrow))
            {
                // The word "cc" marks a controller only on the left of an arrow; what follows it
                // is turned into a number in the merge.
                if (startsWithWord (arrow->first, "cc"))
                {
                    statement.kind = Statement::Kind::controller;
                    statement.subject = restAfterWord (arrow->first, "cc");
                    statement.target = arrow->second;
                    return statement;
                }

                statement.kind = Statement::Kind::route;
                statement.subject = arrow->first;
                statement.target = arrow->second;

                // The first colon ends the target's name, and the target set above is replaced by
                // the part before it.
                if (const auto maps = splitAt (arrow->second, ":"))
                {
                    statement.target = maps->first;
                    readRouteParts (maps->second, statement);
                }

                return statement;
            }

            if (const auto setting = splitAt (line, "="))
            {
                statement.subject = setting->first;
                statement.value = setting->second;
                return statement;
            }

            fail (location, "expected \"name = value\", a route \"source -> target\" or \"cc n -> name\"");
        }

        static void readRouteParts (const std::string& text, Statement& statement)
        {
            for (const auto& item : splitList (text, ','))
            {
                const auto part = splitAt (item, "=");
                int found = -1;

                // An item without "=" leaves part empty, so the loop does not run and the item
                // fails below like an unknown name. A part given twice keeps the later text.
                for (int i = RoutePart::lowMap; i <= RoutePart::phaseOffset && part; ++i)
                    if (part->first == routePartNames[(size_t) i])
                        found = i;

                if (found < 0)
                    fail (statement.location, "a route's maps are given as low = ..., high = ..., amount = ..., phase = ...");

                statement.parts[(size_t) found] = part->second;
            }
        }

        //==============================================================================
        /** A route as the merge collects it, before its number is known. */
        struct PendingRoute
        {
            int slot = -1;
            int targetId = -1;
            std::array<std::string, 5> parts;
            std::string location;
        };

        struct TextValue
        {
            std::string text, location;
        };

        /** The statements of a section's bases, in order, then its own. */
        void collectStatements (const Section& section, std::vector<const Statement*>& into,
                                std::vector<std::string>& openBases) const
        {
            for (const auto& baseName : section.bases)
            {
                // The pointers collected here lead into bases and programs, which do not change
                // during the merge.
                const auto found = bases.find (baseName);

                if (found == bases.end())
                    fail (section.location, "no base is named \"" + baseName + "\"");

                // openBases holds the chain of bases being expanded at this moment, not all those
                // seen, so only a real circle is refused.
                for (const auto& open : openBases)
                    if (open == baseName)
                        fail (section.location, "the base \"" + baseName + "\" builds on itself");

                openBases.push_back (baseName);
                collectStatements (found->second, into, openBases);
                // Leaving the chain lets a base be used again on another path, and its statements
                // then count again. If A sets x to 1, B from A sets it to 2 and a program is "from
                // B, A", x ends as 1.
                openBases.pop_back();
            }

            for (const auto& statement : section.statements)
                into.push_back (&statement);
        }

        /** A program's statements once merged: a later value, route or controller of the
            same parameter replaces the earlier one in its place. */
        struct MergedStatements
        {
            std::string category;
            // Ids in the order they were first set, each once; the texts are kept apart so that a
            // later one can replace the text without moving the id.
            std::vector<int> settingOrder;
            std::map<int, TextValue> settingTexts;
            std::vector<PendingRoute> routes;
            // Keyed by parameter, so a parameter has one controller, while one controller may
            // serve several parameters. The recipe lists them by rising parameter id, not in the
            // order written.
            std::map<int, RecipeController> controllers;

            void add (const Statement& statement)
            {
                const auto& location = statement.location;

                switch (statement.kind)
                {
                    case Statement::Kind::category:
                        category = statement.subject;
                        break;

                    case Statement::Kind::setting:
                        addSetting (statement);
                        break;

                    case Statement::Kind::route:
                        addRoute (routes, statement);
                        break;

                    case Statement::Kind::controller:
                    {
                        const auto id = catalogue().idOf (statement.target, location);
                        const auto number = integerOf (statement.subject, location);

                        if (number < 0 || number >= numControllers)
                            fail (location, "a controller number is 0 to 127");

                        controllers[id] = { number, id };
                        break;
                    }
                }
            }

            void addSetting (const Statement& statement)
            {
                const auto id = catalogue().idOf (statement.subject, statement.location);

                // Selectors are given out by numberRoutes; one set by hand could collide with a
                // route numbered there.
                if (Catalogue::describe (id).kind == ParamKind::assignment)
                    fail (statement.location, statement.subject + " is a route's selector: write the route as \"source -> target\"");

                if (settingTexts.count (id) == 0)
                    settingOrder.push_back (id);

                // The location moves with the text, so an error in an overriding value points at
                // the line that gave it.
                settingTexts[id] = { statement.value, statement.location };
            }
        };

        void mergeInto (ProgramRecipe& recipe, const Section& section) const
        {
            std::vector<const Statement*> statements;
            std::vector<std::string> openBases;
            collectStatements (section, statements, openBases);

            MergedStatements merged;

            for (const auto* statement : statements)
                merged.add (*statement);

            recipe.category = merged.category;

            // A bare "category" line wipes out the category of a base and ends here as well.
            if (recipe.category.empty())
                fail (section.location, "the program \"" + recipe.name + "\" has no category");

            const auto& settingTexts = merged.settingTexts;
            // Must come before the maps are added, since both addRouteMaps and addNamedMap need
            // the selectors it hands out.
            numberRoutes (recipe, merged.routes, section.location);

            // Gives the parser the value of another parameter from the merged texts, or its
            // default, wherever that parameter stands in the recipe. It captures itself by
            // reference so that such a value may in turn depend on others, which requires it to
            // outlive the parsing below.
            const ValueText::ValueOf valueOf = [&settingTexts, &valueOf] (int id)
            {
                const auto found = settingTexts.find (id);
                return found == settingTexts.end() ? Catalogue::describe (id).defaultValue
                                                   : ValueText::parse (id, found->second.text, valueOf);
            };

            // Maps from route lines go in before the named ones, so that addNamedMap can see a map
            // given both ways.
            addRouteMaps (recipe, merged.routes, valueOf);

            for (const auto id : merged.settingOrder)
            {
                const auto& text = settingTexts.at (id);
                const RecipeSetting setting { id, parseValue (id, text.text, valueOf, text.location) };

                // Maps are kept out of the plain settings because those are applied before the
                // routes, whose assignment would reset them.
                if (Catalogue::describe (id).kind == ParamKind::routeMap)
                    addNamedMap (recipe, setting, text.location);
                else
                    recipe.settings.push_back (setting);
            }

            for (const auto& [id, controller] : merged.controllers)
                recipe.controllers.push_back (controller);
        }

        static void addRoute (std::vector<PendingRoute>& routes, const Statement& statement)
        {
            const auto& location = statement.location;
            const PendingRoute route { catalogue().slotOf (statement.subject, location),
                                       catalogue().idOf (statement.target, location), statement.parts, location };

            const auto kind = Catalogue::describe (route.targetId).kind;

            // A route may act on an ordinary modulatable parameter or on a map of another route.
            if (kind != ParamKind::modulatable && kind != ParamKind::routeMap)
                fail (location, statement.target + " cannot be modulated");

            if (! route.parts[RoutePart::phaseOffset].empty() && ! ModSource::isLfoSlot (route.slot))
                fail (location, "only an LFO route has a phase");

            for (auto& existing : routes)
            {
                if (existing.slot == route.slot && existing.targetId == route.targetId)
                {
                    // The same source and target again is the same route: it keeps its place, but
                    // its parts are replaced as a whole. After "A -> B : low = 0.2", a later "A ->
                    // B : amount = 0.5" leaves no low.
                    existing.parts = route.parts;
                    existing.location = location;
                    return;
                }
            }

            routes.push_back (route);
        }

        void numberRoutes (ProgramRecipe& recipe, const std::vector<PendingRoute>& routes, const std::string& location) const
        {
            // Routes are counted for each source separately, from 0, in merged order.
            std::array<int, numModSources> used {};

            for (const auto& route : routes)
            {
                auto& count = used[(size_t) route.slot];

                // Checked before the number is used, so a selector id never runs past the source's
                // own block.
                if (count == routesPerSource)
                    fail (location, modSourceIdentity (route.slot).prefix + " has more than 12 routes");

                // If a source's first selector were 100, its third route would get 102. One entry
                // is added for each pending route, so both lists share their indices, which
                // addRouteMaps depends on.
                recipe.routes.push_back ({ route.slot, catalogue().firstAssignment (route.slot) + count, route.targetId });
                ++count;
            }
        }

        /** The route maps a route line gives, in route order; low and high are values of
            the target and read in its terms. */
        static void addRouteMaps (ProgramRecipe& recipe, const std::vector<PendingRoute>& routes,
                                  const ValueText::ValueOf& valueOf)
        {
            for (size_t i = 0; i < routes.size(); ++i)
            {
                const auto& route = routes[i];
                const auto selector = recipe.routes[i].assignmentId;
                // False when the route acts on another route's map; low and high are then read as
                // plain map values.
                const bool targetIsValue = Catalogue::describe (route.targetId).kind == ParamKind::modulatable;

                for (int part = RoutePart::lowMap; part <= RoutePart::phaseOffset; ++part)
                {
                    const auto& text = route.parts[(size_t) part];

                    if (text.empty())
                        continue;

                    // The ids of a source lie in blocks of routesPerSource, the selectors first
                    // and then one block per part. With 12 routes, selector 102 and part 2 give
                    // 126.
                    const auto mapId = selector + routesPerSource * part;
                    const bool inTargetTerms = targetIsValue && (part == RoutePart::lowMap || part == RoutePart::highMap);
                    // The id stored is the map's, even when the text is read as a value of the
                    // target.
                    recipe.mapSettings.push_back ({ mapId, parseValue (inTargetTerms ? route.targetId : mapId,
                                                                       text, valueOf, route.location) });
                }
            }
        }

        /** A route map set by its name: its route must be one of the program's, and the
            route's own line must not give the same map. */
        static void addNamedMap (ProgramRecipe& recipe, const RecipeSetting& setting, const std::string& location)
        {
            const auto& description = Catalogue::describe (setting.parameterId);
            bool routed = false;

            // A named map belongs to a route number, not to a target. Adding or moving a route of
            // the same source in a base can therefore hand the map to another route.
            for (const auto& route : recipe.routes)
                routed = routed || route.assignmentId == description.routeAssignmentId;

            if (! routed)
                fail (location, description.name + " belongs to a route this program does not assign");

            // Each named map arrives once, since settingOrder holds no id twice, so a match can
            // only come from a route line.
            for (const auto& map : recipe.mapSettings)
                if (map.parameterId == setting.parameterId)
                    fail (location, description.name + " is also given on its route's line");

            recipe.mapSettings.push_back (setting);
        }

        static double parseValue (int id, const std::string& text, const ValueText::ValueOf& valueOf,
                                  const std::string& location)
        {
            // The parser knows nothing of files and lines; its invalid_argument is turned into an
            // error with the place, the parameter's name and the text.
            try
            {
                return ValueText::parse (id, text, valueOf);
            }
            catch (const std::invalid_argument& error)
            {
                fail (location, Catalogue::describe (id).name + " = " + text + ": " + error.what());
            }
        }

        // A map rather than a vector, as readFile keeps a pointer to an element while its section
        // is open.
        std::map<std::string, Section> bases;
        std::vector<ProgramEntry> programs;
    };
}

namespace RecipeBook
{
    std::vector<ProgramRecipe> readBank (const std::string& bankFilePath)
    {
        // A new reader for each bank: bases and used names do not carry over, so banks share bases
        // by including the same file.
        RecipeReader reader;
        reader.readFile (bankFilePath, {});
        return reader.mergedPrograms();
    }
}
