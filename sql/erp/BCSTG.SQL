CREATE TABLE [dbo].[BCSTG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TG002] [char](4) NOT NULL,
	[TG003] [char](11) NOT NULL,
	[TG004] [char](8) NULL,
	[TG009] [char](8) NULL,
	[TG011] [char](1) NULL DEFAULT ('N'),
	[TG012] [varchar](10) NULL,
	CONSTRAINT [PK_BCSTG] PRIMARY KEY CLUSTERED ([TG002], [TG003]) ON [PRIMARY]
) ON [PRIMARY]
GO
