CREATE TABLE [dbo].[EPSTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [char](4) NOT NULL,
	[TE002] [char](11) NOT NULL,
	[TE003] [char](4) NOT NULL,
	[TE004] [char](4) NULL,
	[TE005] [char](11) NULL,
	[TE014] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_EPSTE] PRIMARY KEY CLUSTERED ([TE001], [TE002], [TE003]) ON [PRIMARY]
) ON [PRIMARY]
GO
