CREATE TABLE [dbo].[STKTG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TG001] [char](4) NOT NULL,
	[TG002] [char](11) NOT NULL,
	[TG018] [char](1) NULL DEFAULT ('N'),
	[TG019] [char](8) NULL,
	[TG020] [varchar](10) NULL,
	CONSTRAINT [PK_STKTG] PRIMARY KEY CLUSTERED ([TG001], [TG002]) ON [PRIMARY]
) ON [PRIMARY]
GO
