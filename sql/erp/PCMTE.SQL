CREATE TABLE [dbo].[PCMTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [char](4) NOT NULL,
	[TE002] [char](11) NOT NULL,
	[TE003] [char](8) NULL,
	[TE004] [char](8) NULL,
	[TE010] [char](4) NULL,
	[TE011] [char](11) NULL,
	[TE012] [numeric](20, 6) NULL,
	[TE014] [varchar](20) NULL,
	[TE015] [char](1) NULL DEFAULT ('N'),
	[TE016] [varchar](10) NULL,
	[TE017] [char](1) NULL,
	[TE018] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_PCMTE] PRIMARY KEY CLUSTERED ([TE001], [TE002]) ON [PRIMARY]
) ON [PRIMARY]
GO
