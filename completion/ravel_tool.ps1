# PowerShell completion for ravel_tool: subcommands, options, and the series
# codes and IP names of the configuration in use (from "ravel_tool list --json").
# Load it in each session from your profile:
#   Add-Content $PROFILE ". '<folder>\ravel_tool.ps1'"
# Works in Windows PowerShell 5.1 and PowerShell 7.

Register-ArgumentCompleter -Native -CommandName 'ravel_tool', 'ravel_tool.exe', 'ravel_tool.com' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The options of each subcommand, and those that go with any of them.
    $commands = [ordered]@{
        'list'     = @('--mcu', '--json')
        'set'      = @('--folder', '--mcu', '--all', '--none', '--select', '--deselect')
        'generate' = @('--folder', '--mcu', '--check', '--diff', '--force')
        'ip'       = @()
        'series'   = @()
    }
    # The commands of the command groups, with their options.
    $groups = @{
        'ip'     = [ordered]@{
            'add'    = @('--series', '--after', '--select', '--deselect', '--from-library')
            'remove' = @()
            'rename' = @()
            'series' = @('--set', '--add', '--remove')
        }
        'series' = [ordered]@{
            'add'    = @('--parts', '--like')
            'remove' = @()
            'parts'  = @()
        }
    }
    $anywhere = @('--config', '--help', '--version')

    # A word as the program gets it: quotes taken off.
    function Get-WordText($element) {
        if ($element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            return $element.Value
        }
        return $element.Extent.Text
    }

    # The words before the one being completed.
    $words = @()
    foreach ($element in @($commandAst.CommandElements | Select-Object -Skip 1)) {
        if ($element.Extent.EndOffset -ge $cursorPosition) {
            break
        }
        $words += Get-WordText $element
    }
    $prefix = "$wordToComplete".Trim("'", '"')

    $command = $null
    $sub = $null
    $arguments = 0  # words after a group's command that are no option or option value
    for ($i = 0; $i -lt $words.Count; $i++) {
        if ($words[$i] -ceq '--config' -or (($words[$i] -ceq '--parts' -or $words[$i] -ceq '--like') -and $sub)) {
            $i++
        } elseif (-not $command -and $commands.Keys -ccontains $words[$i]) {
            $command = $words[$i]
        } elseif ($command -and $groups.Contains($command) -and -not $sub -and $groups[$command].Keys -ccontains $words[$i]) {
            $sub = $words[$i]
        } elseif ($sub -and -not $words[$i].StartsWith('-')) {
            $arguments++
        }
    }
    # The option whose values are being typed: --select and --deselect take
    # several, so the last option before the cursor counts.
    $option = $null
    for ($i = $words.Count - 1; $i -ge 0; $i--) {
        if ($words[$i].StartsWith('-')) {
            $option = $words[$i]
            break
        }
    }
    $previous = if ($words.Count -gt 0) { $words[$words.Count - 1] } else { '' }

    # "ravel_tool list --json" for the configuration and series the line
    # names so far (--config, --mcu), else the usual file's current series.
    function Get-Listing([string[]] $extra = @()) {
        $program = Get-WordText $commandAst.CommandElements[0]
        $found = Get-Command -Name $program -CommandType Application -ErrorAction SilentlyContinue |
            Select-Object -First 1
        if (-not $found) {
            return $null
        }
        $path = $found.Source
        # ravel_tool.exe is the windowed program: its console twin answers.
        $console = [System.IO.Path]::ChangeExtension($path, '.com')
        if ($path -like '*.exe' -and (Test-Path -LiteralPath $console)) {
            $path = $console
        }
        $arguments = @()
        for ($i = 0; $i -lt $words.Count; $i++) {
            $word = $words[$i]
            if (($word -ceq '--config' -or $word -ceq '--mcu') -and $i + 1 -lt $words.Count) {
                $arguments += $word, $words[$i + 1]
                $i++
            } elseif ($word -clike '--config=*' -or $word -clike '--mcu=*') {
                $arguments += $word
            }
        }
        # ravel_tool writes UTF-8; the user's last exit status stays theirs.
        $status = $global:LASTEXITCODE
        $encoding = [Console]::OutputEncoding
        try {
            try { [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false } catch { }
            $arguments += $extra
            $text = (& $path list --json @arguments 2>$null) -join "`n"
            if ($LASTEXITCODE -ne 0 -or -not $text) {
                return $null
            }
            return $text | ConvertFrom-Json
        } catch {
            return $null
        } finally {
            try { [Console]::OutputEncoding = $encoding } catch { }
            $global:LASTEXITCODE = $status
        }
    }

    # The values that start with what is typed (without regard to case, as
    # ravel_tool matches names), quoted where PowerShell needs it.
    function Complete-Values($values, $type) {
        foreach ($value in @($values)) {
            if ($null -eq $value -or -not "$value".StartsWith($prefix, [System.StringComparison]::OrdinalIgnoreCase)) {
                continue
            }
            $text = "$value"
            if ($text -match '[\s''"`$&|;,(){}@#<>]') {
                $text = "'" + ($text -replace "'", "''") + "'"
            }
            New-Object System.Management.Automation.CompletionResult $text, "$value", $type, "$value"
        }
    }

    # A file or folder name: nothing from here, so PowerShell offers paths.
    if ($previous -ceq '--config' -or $previous -ceq '--folder') {
        return
    }
    if ($previous -ceq '--mcu') {
        $listing = Get-Listing
        if ($listing) {
            Complete-Values @($listing.series | ForEach-Object { $_.code }) 'ParameterValue'
        }
        return
    }
    if ($previous -ceq '--series') {
        $listing = Get-Listing
        if ($listing) {
            # Every IP is on ALL: it is no series to name.
            Complete-Values @($listing.series | ForEach-Object { $_.code } | Where-Object { $_ -cne 'ALL' }) 'ParameterValue'
        }
        return
    }
    if ($previous -ceq '--after') {
        $listing = Get-Listing
        if ($listing) {
            Complete-Values @($listing.ips | ForEach-Object { $_.name }) 'ParameterValue'
        }
        return
    }
    # ip add offers the IPs the library has and the list lacks.
    if (-not $prefix.StartsWith('-') -and $command -ceq 'ip' -and $sub -ceq 'add') {
        $listing = Get-Listing
        if ($listing -and $listing.library) {
            Complete-Values @($listing.library.unlisted | ForEach-Object { $_.name }) 'ParameterValue'
        }
        return
    }
    # --select offers what the series can select; --deselect every IP it lists.
    if (-not $prefix.StartsWith('-') -and $command -ceq 'set' -and ($option -ceq '--select' -or $option -ceq '--deselect')) {
        $listing = Get-Listing
        if ($listing) {
            $ips = @($listing.ips)
            if ($option -ceq '--select') {
                $ips = @($ips | Where-Object { $_.available })
            }
            Complete-Values @($ips | ForEach-Object { $_.name }) 'ParameterValue'
        }
        return
    }

    # A group's commands name IPs (every IP the catalog knows: the ALL list)
    # and series (not ALL).
    if ($sub -and -not $prefix.StartsWith('-')) {
        $series = $option -and ($option -ceq '--set' -or $option -ceq '--add' -or $option -ceq '--remove' -or
            ($previous -ceq '--like'))
        if ($series -or ($command -ceq 'series' -and $sub -cne 'add' -and $arguments -eq 0)) {
            $listing = Get-Listing
            if ($listing) {
                Complete-Values @($listing.series | ForEach-Object { $_.code } | Where-Object { $_ -cne 'ALL' }) 'ParameterValue'
            }
            return
        }
        if ($command -ceq 'ip' -and ($sub -cne 'rename' -or $arguments -eq 0)) {
            $listing = Get-Listing @('--mcu', 'ALL')
            if ($listing) {
                Complete-Values @($listing.ips | ForEach-Object { $_.name }) 'ParameterValue'
            }
            return
        }
        if ($previous -ceq '--parts' -or $command -ceq 'series') {
            return
        }
    }

    if (-not $command) {
        if ($prefix.StartsWith('-')) {
            Complete-Values $anywhere 'ParameterName'
        } else {
            Complete-Values @($commands.Keys) 'ParameterValue'
        }
    } elseif ($groups.Contains($command) -and -not $sub) {
        if ($prefix.StartsWith('-')) {
            Complete-Values $anywhere 'ParameterName'
        } else {
            Complete-Values @($groups[$command].Keys) 'ParameterValue'
        }
    } elseif ($sub) {
        Complete-Values (@($groups[$command][$sub]) + $anywhere) 'ParameterName'
    } else {
        Complete-Values (@($commands[$command]) + $anywhere) 'ParameterName'
    }
}
