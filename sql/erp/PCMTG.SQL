CREATE TABLE [dbo].[PCMTG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TG001] [char](4) NOT NULL,
	[TG002] [char](11) NOT NULL,
	[TG003] [char](4) NOT NULL,
	[TG004] [char](1) NULL,
	[TG009] [numeric](20, 6) NULL,
	[TG010] [numeric](20, 6) NULL,
	[TG019] [char](4) NULL,
	[TG020] [char](11) NULL,
	[TG021] [numeric](20, 6) NULL,
	[TG024] [varchar](20) NULL,
	[TG025] [char](1) NULL DEFAULT ('N'),
	[TG026] [varchar](20) NULL,
	[TG027] [varchar](20) NULL,
	CONSTRAINT [PK_PCMTG] PRIMARY KEY CLUSTERED ([TG001], [TG002], [TG003]) ON [PRIMARY]
) ON [PRIMARY]
GO
