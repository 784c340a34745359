/*
 * Runs --check-template: parses its arguments, checks the template, prints each finding with its
 * template line and ends with a count. Without a document, the template is checked against every
 * generation's contract. With one, a dry-run callback is set on each engine and the ordinary
 * conversion runs. The engine that lays the document out stores the findings, and the callbacks
 * are cleared right after.
 */
#include "app/revisa_plantilla.h"

#include <optional>

#include "app/context.h"
#include "app/linea_comandos.h"
#include "app/modo_comandos.h"
#include "engine/template_check.h"
#include "report/engine.h"

namespace tz {
namespace {

// Note, and any value outside the three, reach the return after the switch.
const char* Gravedad(engine::Finding::Severity s) {
  switch (s) {
    case engine::Finding::Severity::Error: return "error: ";
    case engine::Finding::Severity::Warning: return "warning: ";
    case engine::Finding::Severity::Note: break;
  }
  return "note: ";
}

}  // namespace

std::optional<PeticionDeRevision> PeticionDeRevisionDe(const std::vector<std::string>& argumentos,
                                                       std::string& error) {
  // The option itself is dropped before parsing, so the template name arrives as the one argument
  // LeeParametros leaves unrecognised, in Ignorados.
  const TCmdLineParam p = LeeParametros({argumentos.begin() + (argumentos.empty() ? 0 : 1), argumentos.end()});
  error = ErrorDeParametros(p);
  if (!error.empty()) return std::nullopt;
  if (p.Ignorados.size() != 1) {
    error = "--check-template takes one template and optionally xml=DOCUMENT: "
            "tezmora --check-template FILE [xml=DOCUMENT]";
    return std::nullopt;
  }
  return PeticionDeRevision{p.Ignorados.front(), p.XMLFName};
}

int RevisaPlantilla(const PeticionDeRevision& peticion, ContextoAplicacion& contexto, std::ostream& out,
                    std::ostream& err) {
  std::vector<engine::Finding> hallazgos;
  // One template may serve every generation: a name of any of them is no error.
  const std::vector<const ContratoDePlantilla*> contratos = TodosLosContratos();
  try {
    if (peticion.xml.empty()) {
      const engine::Template plantilla = engine::loadTemplate(peticion.plantilla);
      // Without a document there are no values: the parameters are null, and the layout problems
      // come from the template alone.
      hallazgos = engine::checkTemplate(plantilla, contratos, nullptr,
                                        engine::layoutProblems(plantilla, contratos), contratos);
    } else {
      // The document's own run, laid out but not printed: the values decide what
      // overflows, and the generation and the generic addenda decide which names exist.
      bool corrida = false;
      const std::pair<engine::QtEngine*, Generacion> motores[] = {{&contexto.motorCFD(), Generacion::CFD2030},
                                                                  {&contexto.motorCFD33(), Generacion::CFDI33},
                                                                  {&contexto.motorCFD40(), Generacion::CFDI40}};
      for (const auto& [motor, g] : motores) {
        const Generacion generacion = g;  // (a structured binding cannot be captured before clang 16)
        // Each callback captures its generation by value, so it checks only against that
        // generation's contract, while hallazgos and corrida are shared by reference.
        motor->setDryRun([&, generacion](const engine::QtEngine::CheckedRun& run) {
          corrida = true;
          hallazgos = engine::checkTemplate(run.tpl, contratos, &run.params, run.problems, {&ContratoDe(generacion)});
        });
      }
      PeticionDeConversion p;
      p.XMLFName = peticion.xml;
      p.RepFName = peticion.plantilla;
      p.Destino = TDestino::rdFile;
      ConvertidorCFD convertidor(contexto);
      const ResultadoConversion r = convertidor.Convierte(p);
      for (auto [motor, generacion] : motores) motor->setDryRun({});
      // A conversion that stops before any layout leaves corrida false. Its error is then printed,
      // or, if it succeeded, a note that the template never ran.
      if (!corrida) {
        err << "tezmora: " << (r.ok() ? peticion.plantilla + ": the template was not run" : r.error) << '\n';
        return kSalidaFallo;
      }
    }
  } catch (const report::TemplateError& e) {
    // A template that cannot be loaded is reported on out, in the same file:line form as the
    // findings.
    out << report::located(e.file(), e.line(), std::string("error: ") + e.detail()) << '\n';
    return kSalidaFallo;
  } catch (const std::exception& e) {
    err << "tezmora: " << peticion.plantilla << ": " << e.what() << '\n';
    return kSalidaFallo;
  }

  int errores = 0, avisos = 0;
  for (const engine::Finding& h : hallazgos) {
    // Each comparison adds 0 or 1; notes are printed but counted in neither total, giving for
    // example "a.rep: 1 error, 2 warnings".
    errores += h.severity == engine::Finding::Severity::Error;
    avisos += h.severity == engine::Finding::Severity::Warning;
    out << report::located(peticion.plantilla, h.line, Gravedad(h.severity) + h.text) << '\n';
  }
  out << peticion.plantilla << ": " << errores << (errores == 1 ? " error, " : " errors, ") << avisos
      << (avisos == 1 ? " warning" : " warnings") << '\n';
  return errores > 0 ? kSalidaFallo : kSalidaExito;
}

}  // namespace tz
