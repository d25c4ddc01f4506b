// The compiled half of the Python module: libvellicor's calls with the GIL
// released while they compute, its errors as Python exceptions, posteriors
// as NumPy arrays over the library's own buffer. The Python half
// (vellicor/__init__.py) turns sequences, matrices and options into these
// calls' arguments.

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <vellicor/vellicor.h>

#include <memory>

namespace py = pybind11;

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;  // (id, residues)

// Order is kept, so the query and target indices in a batch's outcomes count the caller's own
// lists. The strings are copied into plain C++ records, which can be read while the GIL is
// released.
std::vector<vellicor::Record> RecordsOf(const Records& given) {
  std::vector<vellicor::Record> records;
  records.reserve(given.size());
  for (const auto& record : given) records.push_back({record.first, record.second});
  return records;
}

// Runs `call` without the GIL: the computation touches no Python object.
template <typename Call>
auto Released(Call call) -> decltype(call()) {
  // The destructor takes the GIL back on return and on an exception alike, so results are
  // converted and errors translated with it held. The value of `call` is built before that, so it
  // must not be a Python object.
  py::gil_scoped_release release;
  return call();
}

// The two records of a pair call.
std::pair<vellicor::Record, vellicor::Record> PairOf(const Records& two) {
  // Checked before the indexing below: one record or three raise ValueError in Python.
  if (two.size() != 2) throw py::value_error("a pair is two records");
  return {vellicor::Record{two[0].first, two[0].second}, vellicor::Record{two[1].first, two[1].second}};
}

// A pair call of the library as the module's (records, settings) function.
template <typename Result>
auto OnPair(Result (*call)(const vellicor::Record&, const vellicor::Record&, const vellicor::Settings&)) {
  // The function pointer is captured by value because the lambda outlives this call: pybind11
  // keeps it with the module's function. PairOf copies the records before Released lets go of the
  // GIL.
  return [call](const Records& two, const vellicor::Settings& settings) {
    const auto records = PairOf(two);
    return Released([&] { return call(records.first, records.second, settings); });
  };
}

// A Ctrl-C (or any other pending signal handler's exception) since the last
// look: raised here, so that the batch stops its workers and returns.
void CheckSignals() {
  // RunBatch calls this as its `idle` while the GIL is released, and both PyErr_CheckSignals and
  // error_already_set need it. Python runs signal handlers on its main thread alone, so a batch
  // started from another thread sees no Ctrl-C here.
  py::gil_scoped_acquire acquire;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

}  // namespace

PYBIND11_MODULE(_vellicor, m) {
  m.doc() = "libvellicor's calls; use the package vellicor, not this module.";
  // Static because the translator below, a lambda without captures, uses it long after module
  // initialisation has returned. As a subclass of ValueError it is caught by `except ValueError`,
  // together with errors of kind invalid.
  static py::exception<vellicor::Error> rangeError(m, "RangeError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      // An exception of another type leaves the lambda again and pybind11 tries its other
      // translators, so std::bad_alloc still becomes MemoryError. vellicor::Error derives from
      // std::runtime_error and would reach Python as RuntimeError without this translator.
      if (raised) std::rethrow_exception(raised);
    } catch (const vellicor::Error& error) {
      switch (error.Kind()) {
        case vellicor::ErrorKind::file:
          PyErr_SetString(PyExc_OSError, error.what());
          return;
        case vellicor::ErrorKind::range:
          rangeError(error.what());
          return;
        case vellicor::ErrorKind::invalid:
          break;
      }
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });

  m.def("version", &vellicor::Version);
  m.def("format_number", &vellicor::FormatNumber);
  m.def("read_fasta", [](const std::string& path) {
    // Only the reading runs without the GIL. The result has the (id, residues) shape that the pair
    // calls and `batch` accept, so records can be passed straight back.
    const std::vector<vellicor::Record> records = Released([&] { return vellicor::ReadFasta(path); });
    Records result;
    for (const vellicor::Record& record : records) result.emplace_back(record.id, record.residues);
    return result;
  });

  // No constructor is bound: Python gets a Matrix from `named`, `from_table` or the `matrix` of a
  // Settings. A function pointer does not carry default arguments, so `from_table` needs its name
  // argument from Python.
  py::class_<vellicor::Matrix>(m, "Matrix")
      .def_static("named", &vellicor::Matrix::Named)
      .def_static("from_table", &vellicor::Matrix::FromTable)
      .def_static("catalogue", &vellicor::Matrix::Catalogue)
      .def_property_readonly("name", &vellicor::Matrix::Name)
      .def("score", &vellicor::Matrix::Score);

  // Vectors are converted on each access: `settings.temperatures.append(2.0)` changes a temporary
  // list and leaves the Settings as it was, so a whole list has to be assigned. None clears
  // `word`.
  py::class_<vellicor::Settings>(m, "Settings")
      .def(py::init<>())
      .def_readwrite("matrix", &vellicor::Settings::matrix)
      .def_readwrite("open", &vellicor::Settings::open)
      .def_readwrite("ext", &vellicor::Settings::ext)
      .def_readwrite("temperatures", &vellicor::Settings::temperatures)
      .def_readwrite("word", &vellicor::Settings::word)
      .def_readwrite("minw", &vellicor::Settings::minw)
      .def_readwrite("kbest", &vellicor::Settings::kbest)
      .def_readwrite("align", &vellicor::Settings::align)
      .def_readwrite("shuffles", &vellicor::Settings::shuffles)
      .def_readwrite("shuffle_window", &vellicor::Settings::shuffleWindow)
      .def_readwrite("database_size", &vellicor::Settings::databaseSize)
      .def_readwrite("threads", &vellicor::Settings::threads);

  py::class_<vellicor::Alignment>(m, "Alignment")
      .def_readonly("score", &vellicor::Alignment::score)
      .def_readonly("query_start", &vellicor::Alignment::queryStart)
      .def_readonly("query_end", &vellicor::Alignment::queryEnd)
      .def_readonly("target_start", &vellicor::Alignment::targetStart)
      .def_readonly("target_end", &vellicor::Alignment::targetEnd)
      .def_readonly("identity", &vellicor::Alignment::identity)
      .def_readonly("cigar", &vellicor::Alignment::cigar)
      .def_readonly("aligned_query", &vellicor::Alignment::alignedQuery)
      .def_readonly("aligned_target", &vellicor::Alignment::alignedTarget)
      .def_readonly("columns", &vellicor::Alignment::columns);
  py::class_<vellicor::NullSummary>(m, "NullSummary")
      .def_readonly("mean", &vellicor::NullSummary::mean)
      .def_readonly("sd", &vellicor::NullSummary::sd)
      .def_readonly("z", &vellicor::NullSummary::z)
      .def_readonly("location", &vellicor::NullSummary::location)
      .def_readonly("scale", &vellicor::NullSummary::scale)
      .def_readonly("p", &vellicor::NullSummary::p)
      .def_readonly("p_empirical", &vellicor::NullSummary::pEmpirical)
      .def_readonly("evalue", &vellicor::NullSummary::evalue);
  py::class_<vellicor::Significance>(m, "Significance")
      .def_readonly("shuffles", &vellicor::Significance::shuffles)
      .def_readonly("opt_score", &vellicor::Significance::optScore)
      .def_readonly("vellicor", &vellicor::Significance::vellicor);
  // The points are split into two parallel lists: entry i of `temperatures` belongs to entry i of
  // `vellicors`. Each read builds a new list. Optional members that are unset read as None.
  py::class_<vellicor::TemperatureResult>(m, "TemperatureResult")
      .def_property_readonly("temperatures",
                             [](const vellicor::TemperatureResult& result) {
                               std::vector<double> values;
                               for (const auto& point : result.points) values.push_back(point.temperature);
                               return values;
                             })
      .def_property_readonly("vellicors",
                             [](const vellicor::TemperatureResult& result) {
                               std::vector<double> values;
                               for (const auto& point : result.points) values.push_back(point.vellicor);
                               return values;
                             })
      .def_readonly("opt_score", &vellicor::TemperatureResult::optScore)
      .def_readonly("word_length", &vellicor::TemperatureResult::wordLength)
      .def_readonly("alignment", &vellicor::TemperatureResult::alignment)
      .def_readonly("significance", &vellicor::TemperatureResult::significance);
  py::class_<vellicor::KBestResult>(m, "KBestResult")
      .def_readonly("scores", &vellicor::KBestResult::scores)
      .def_readonly("alignments", &vellicor::KBestResult::alignments)
      .def_property_readonly("sum", &vellicor::KBestResult::sum);

  m.def("temperature", OnPair(&vellicor::Temperature));
  m.def("shuffle", OnPair(&vellicor::Shuffle));
  m.def("kbest", OnPair(&vellicor::KBest));
  m.def("align", OnPair(&vellicor::Align));
  // Entropy takes no Settings, so OnPair does not fit it; Python gets the bare score as a float.
  m.def("entropy", [](const Records& two) {
    const auto records = PairOf(two);
    return Released([&] { return vellicor::Entropy(records.first, records.second).score; });
  });
  // The m x n array owns the library's buffer: no copy, no text.
  m.def("posterior", [](const Records& two, const vellicor::Settings& settings) {
    const auto records = PairOf(two);
    // The result is moved to the heap, so the probability vector keeps its buffer and the array
    // can outlive this call.
    auto posterior = std::make_unique<vellicor::Posterior>(
        Released([&] { return vellicor::Posteriors(records.first, records.second, settings); }));
    // Taken before release(), which leaves `posterior` null.
    vellicor::Posterior* raw = posterior.get();
    // From here the capsule owns the Posterior and deletes it when the last array or view that
    // refers to it is gone.
    py::capsule owner(posterior.release(),
                      [](void* held) { delete static_cast<vellicor::Posterior*>(held); });
    const py::ssize_t rows = static_cast<py::ssize_t>(raw->rows),
                      columns = static_cast<py::ssize_t>(raw->columns);
    // Strides are in bytes, row by row: with 3 columns they are 24 and 8, so element [1][2] lies
    // at byte 40, which is probability[5]. Passing `owner` as the base makes NumPy use the buffer
    // in place; without a base pybind11 would copy it.
    py::array_t<double> array(
        {rows, columns},
        {columns * static_cast<py::ssize_t>(sizeof(double)), static_cast<py::ssize_t>(sizeof(double))},
        raw->probability.data(), owner);
    // `raw` is still valid because `owner` and `array` hold the capsule. The per-letter sums,
    // unlike the matrix, are copied into Python lists.
    return py::make_tuple(array, raw->expectedPairs, raw->vellicor, raw->queryAligned, raw->targetAligned);
  });

  // The TSV columns and rows of a many-pairs run, computed without the GIL;
  // between pairs and while it waits the batch looks for Ctrl-C. Returns the
  // column names and the rows of cells, in the pairs' order.
  m.def("batch", [](const std::string& mode, const Records& queries, const Records& targets, bool self,
                    unsigned shardIndex, unsigned shardCount, const vellicor::Settings& settings,
                    std::optional<bool> sorted, std::optional<double> maxEvalue, std::size_t maxHits) {
    vellicor::BatchRequest request;
    // Three names are compared; any other string, "temperature" included, selects temperature mode
    // without an error.
    request.mode = mode == "kbest"     ? vellicor::Mode::kbest
                   : mode == "shuffle" ? vellicor::Mode::shuffle
                   : mode == "entropy" ? vellicor::Mode::entropy
                                       : vellicor::Mode::temperature;
    request.queries = RecordsOf(queries);
    request.targets = RecordsOf(targets);
    request.self = self;
    request.shardIndex = shardIndex;
    request.shardCount = shardCount;
    // None arrives as an empty optional, which differs from False: unset leaves the choice of
    // sorting to the batch, False turns it off.
    request.sorted = sorted;
    request.maxEvalue = maxEvalue;
    request.maxHits = maxHits;
    std::vector<std::string> columns = Released([&] { return vellicor::TsvColumns(request, settings); });
    // Created while the GIL is held, then filled by the visitor below. A failed pair does not
    // raise: it adds (query index, target index, message) to `errors`.
    py::list rows, errors;
    Released([&] {
      vellicor::RunBatch(
          request, settings,
          [&](vellicor::PairOutcome&& outcome) {
            // The visitor runs on the calling thread, whose GIL Released has given up, so it is
            // taken back for each pair while the lists are touched. Other Python threads can run
            // between pairs.
            py::gil_scoped_acquire acquire;
            if (!outcome.error.empty())
              errors.append(py::make_tuple(outcome.query, outcome.target, outcome.error));
            for (const std::vector<std::string>& row : outcome.tsv) rows.append(py::cast(row));
            // Looks for signals after each pair, since `idle` covers just the waits. The exception
            // makes RunBatch stop its workers and leaves this function, so the rows gathered so
            // far are dropped and Python sees KeyboardInterrupt.
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
          },
          CheckSignals);
    });
    return py::make_tuple(columns, rows, errors);
  });
}
