CREATE TABLE [dbo].[EPSTG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TG001] [varchar](20) NOT NULL,
	[TG002] [char](4) NOT NULL,
	[TG003] [char](4) NULL,
	[TG004] [char](11) NULL,
	[TG005] [numeric](20, 6) NULL,
	[TG006] [char](1) NULL DEFAULT ('N'),
	[TG007] [varchar](20) NULL,
	CONSTRAINT [PK_EPSTG] PRIMARY KEY CLUSTERED ([TG001], [TG002]) ON [PRIMARY]
) ON [PRIMARY]
GO
