CREATE TABLE [dbo].[EPSTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [char](4) NOT NULL,
	[TA002] [char](11) NOT NULL,
	[TA003] [char](8) NULL,
	[TA022] [varchar](4) NULL,
	[TA026] [varchar](20) NULL,
	[TA027] [varchar](20) NULL,
	[TA029] [numeric](20, 6) NULL,
	[TA032] [char](1) NULL DEFAULT ('N'),
	[TA033] [char](1) NULL DEFAULT ('N'),
	[TA034] [char](1) NULL DEFAULT ('N'),
	[TA051] [varchar](20) NULL,
	[TA055] [varchar](20) NULL,
	[TA065] [nvarchar](60) NULL,
	[TA066] [nvarchar](60) NULL,
	[TA070] [char](8) NULL,
	[TA071] [varchar](10) NULL,
	[TA072] [char](8) NULL,
	[TA073] [varchar](10) NULL,
	[TA075] [char](1) NULL,
	[TA078] [varchar](2) NULL,
	CONSTRAINT [PK_EPSTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_EPSTA_TA026] ON [dbo].[EPSTA] ([TA026], [TA027])
GO
