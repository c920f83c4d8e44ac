// Stand-in until the PDF pipeline lands: file conversion to PDF links against it.
#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {

Result<std::string> convert_fo_to_pdf(std::string_view) {
  return model::fail(model::TolvarError::generic("PDF output is not built yet"));
}

}  // namespace tolvar::pipeline
