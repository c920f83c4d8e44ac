#include "python/pipeline/pipelines.hpp"

namespace tolvar::python {

Result<std::uint64_t> count_fo_nodes(std::string_view) {
  // The document reader is not part of the build yet.
  return model::fail(model::TolvarError::generic("not built yet"));
}

}  // namespace tolvar::python
